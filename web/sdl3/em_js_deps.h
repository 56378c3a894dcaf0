/* Forced into every C file of SDL's browser build (scripts/build-web.sh).
   Emscripten 3.1.6 has no EM_JS_DEPS yet: the JavaScript helpers it would
   name are kept in by the link's -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE. */
#ifndef EM_JS_DEPS
#define EM_JS_DEPS(tag, deps)
#endif
