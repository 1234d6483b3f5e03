// Test entry point: the product's start-up with WebDriver automation allowed.
// Built from the same code as the product binary, which reads no options.
#include "host/run.hpp"

int main() { quorvane::run_with({.automation = true}); }
