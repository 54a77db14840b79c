// The main of every test program (tarnivo_add_test): starts the GIF codec when the program links
// it, as each program's entry does, and in the sanitizer build fails a test that leaves a palette
// handle alive. Handles live in the raster layer's table until the program ends, so the leak
// checker cannot see a forgotten one.
#include <gtest/gtest.h>

#include "gdi/palette.h"
#ifdef TARNIVO_HAS_GIF_CODEC
#include "gif/gif_image.h"
#endif

namespace {

class PaletteHandleCheck : public ::testing::EmptyTestEventListener {
public:
  void OnTestStart(const ::testing::TestInfo&) override { atStart_ = LivePaletteHandleCount(); }
  // Runs before the result printer's OnTestEnd, so the failure is reported with the test.
  void OnTestEnd(const ::testing::TestInfo&) override {
    const int left = LivePaletteHandleCount() - atStart_;
    if (left > 0) ADD_FAILURE() << "the test left " << left << " palette handle(s) alive";
  }

private:
  int atStart_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
#ifdef TARNIVO_CHECK_PALETTE_HANDLES
  ::testing::UnitTest::GetInstance()->listeners().Append(new PaletteHandleCheck);
#endif
#ifdef TARNIVO_HAS_GIF_CODEC
  const TGIFCodecScope codec;
#endif
  return RUN_ALL_TESTS();
}
