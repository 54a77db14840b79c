/* A library that defines one of libavcodec's functions without being libavcodec: loaded into the
   global scope before the probe's libraries, it takes over their bindings of that name. Never called. */
int avcodec_open2(void* context, const void* codec, void** options) {
  (void)context;
  (void)codec;
  (void)options;
  return -1;
}
