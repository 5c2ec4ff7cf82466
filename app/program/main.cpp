// The program: hands the project's window table to the forms runtime.

#include "app/Project.h"
#include "runtime/QtRuntime.h"

int main(int argc, char** argv) { return runtime::run(argc, argv, app::windowTable()); }
