/*
 * The program's process entry; its exit code is host_main's return value.
 */
#include "start_host.hpp"

int main() { return quillane::host_main(); }
