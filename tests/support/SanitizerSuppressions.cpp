// Leaks the sanitizer build reports in libraries we do not own.

#if defined (__SANITIZE_ADDRESS__)
 #define ORVEK_ADDRESS_SANITIZER 1
#elif defined (__has_feature)
 #if __has_feature (address_sanitizer)
  #define ORVEK_ADDRESS_SANITIZER 1
 #endif
#endif

#if ORVEK_ADDRESS_SANITIZER
// Fontconfig loses a few hundred bytes once, while it parses its configuration files at its
// first use (the interface's typeface asks it which font has a character).
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
#endif
