/* A library built with the address sanitizer, as a sanitizer build's libmyutil.so copied into a
   normal installation is: it needs the sanitizer's run-time library. Never called. */
int sanitized_read(const int* values, int index) { return values[index]; }
