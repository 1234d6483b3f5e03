/*
 * Program entry: control passes to run, which never returns.
 */
#include "host/run.hpp"

int main() { quorvane::run(); }
