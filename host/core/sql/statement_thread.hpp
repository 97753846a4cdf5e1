#pragma once

namespace quillane {

// Where a statement runs. The window's calls arrive on its event-loop thread,
// which must never wait on SQL: there every statement goes to its
// connection's worker, and the answer is written there too. A caller whose
// thread may wait (the test host's connection threads) may instead have a
// statement run on the arriving thread when its connection is free and no
// work waits for it, which spares it the hop to the worker and back.
enum class StatementThread { connection_worker, arriving_when_free };

}  // namespace quillane
