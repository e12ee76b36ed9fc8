// A library that loads but exports no GL entry point.
extern "C" __attribute__((visibility("default"))) int GLDLL7() { return 7; }
