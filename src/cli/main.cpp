/*
 * Runs the scan command on the arguments and returns its exit status.
 */
#include "cli/run_scan_command.h"

int main(int argc, char** argv) { return drevlin::cli::RunScanCommand(argc, argv); }
