/*
 * Holds the project's window classes in one fixed table and hands it out as a read-only span.
 */
#include "app/Project.h"

namespace app {

namespace {
    constinit const windows::WindowClass* const table[] = {
        &windows::Form1,
        &windows::About,
        &windows::Form2,
        &windows::Form3,
    };
}

std::span<const windows::WindowClass* const> windowTable() { return table; }

} // namespace app
