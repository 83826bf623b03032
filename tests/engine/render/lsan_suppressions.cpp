// Leak-checker suppressions for the render test programs: Mesa's drivers, and the system
// libraries SDL loads, keep a few allocations until the process ends; they are not ours to free.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus\nleak:libLLVM\nleak:libgallium\nleak:swrast_dri\nleak:libEGL_mesa\nleak:libglapi\n";
}
