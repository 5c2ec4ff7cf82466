// render-windows [DIRECTORY] [SCALE]: writes a PNG picture of each window of
// the program (Form1, Form1 with Fe selected, About, Form2, Form3) into
// DIRECTORY, docs/pictures by default.

#include "app/Project.h"
#include "runtime/Snapshot.h"

#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    const std::string directory = argc > 1 ? argv[1] : "docs/pictures";
    const double scale = argc > 2 ? std::atof(argv[2]) : 1.0;
    return runtime::renderWindows(argc, argv, app::windowTable(), directory, scale > 0 ? scale : 1.0);
}
