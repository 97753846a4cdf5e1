// Backups bent after they were written, as a damaged disk, another tool or
// someone meaning harm leaves them: each made at test time from a real backup
// with the sqlite3 shell.
import { execFileSync } from 'node:child_process'
import { copyFileSync, rmSync } from 'node:fs'

export function sqlite3(database: string, script: string, ...options: string[]): string {
  return execFileSync('sqlite3', [...options, database], { input: script, stdio: ['pipe', 'pipe', 'pipe'] }).toString()
}

// A copy of `backup` at `path`, bent by `bend`.
export function bentCopy(backup: string, path: string, bend: (path: string) => void): string {
  rmSync(path, { force: true })
  copyFileSync(backup, path)
  bend(path)
  return path
}

// The backup's own table text rewritten without `clause`, on one line: one connection.
export function dropClause(table: string, clause: string): string {
  return `PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = replace(sql, '${clause}', '') WHERE name = '${table}'; PRAGMA writable_schema = OFF;`
}

// Version 1 of the schema, with a trigger on the ledger that, were it to run
// while the backup is brought up to date, would never end.
export const endlessLedgerTrigger = `ALTER TABLE seating_rule_configs DROP COLUMN isolated_ids;
DELETE FROM _quillane_migrations WHERE version = 2;
CREATE TRIGGER endless AFTER INSERT ON _quillane_migrations BEGIN
  SELECT count(*) FROM (WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) SELECT x FROM n);
END;`
