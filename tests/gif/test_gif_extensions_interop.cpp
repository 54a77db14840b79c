// The extension blocks as gifsicle, giftext and giflib read them from a file the image writes.
#include <gtest/gtest.h>
#include <gif_lib.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "gif/gif_extensions.h"
#include "gif/gif_frame.h"
#include "gif/gif_image.h"
#include "stream_testutil.h"

using namespace streamtest;

namespace {

// Runs the command through the shell with stderr merged into the output and collects every line.
// If popen fails the result is empty, so the find checks fail and print it.
std::string RunTool(const std::string& command) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>&1").c_str(), "r"), pclose);
  if (!pipe) return out;
  std::array<char, 4096> buffer{};
  while (std::fgets(buffer.data(), buffer.size(), pipe.get())) out += buffer.data();
  return out;
}

// Three 8x6 frames share a four-colour global table, with delays of 25, 7 and 130 hundredths of a
// second, which gifsicle prints as 0.25s, 0.07s and 1.30s. Only the first frame carries the loop,
// comment and raw application extensions; only the last sets transparent index 2 and background
// disposal.
TEST(ExtensionsInterop, ToolsReadLoopDelaysCommentAndRawApplicationData) {
  TGIFImage image;
  for (TColor c : {0x000000, 0xFFFFFF, 0x0000FF, 0x00FF00}) image.GlobalColorTable().AppendColor(c);
  const int delays[] = {25, 7, 130};
  for (int i = 0; i < 3; ++i) {
    auto* frame = new TGIFSubImage(&image);
    frame->SetFrameBounds(0, 0, 8, 6);
    // 48 is the pixel count of the 8x6 frame, copied into the frame's buffer.
    const Bytes px = RandomPixels(48, 4, static_cast<std::uint32_t>(i));
    std::copy(px.begin(), px.end(), frame->PixelData());
    if (i == 0) {
      auto* loop = new TGIFAppExtNSLoop(frame);
      loop->LoopCount = 3;
      frame->FrameExtensions().AppendItem(loop);
      auto* comment = new TGIFCommentExtension(frame);
      comment->CommentLines = {"made by the codec"};
      frame->FrameExtensions().AppendItem(comment);
      auto* raw = new TGIFUnknownAppExtension(frame);
      raw->AppIdentifier = AppIdentifierOf("TARNIVO0001");
      // A single raw block of three bytes, which giflib returns as an extension block of its own
      // after the header block.
      raw->RawBlocks.push_back(std::make_unique<TGIFBlock>(3));
      raw->RawBlocks.back()->BlockBytes = {9, 8, 7};
      frame->FrameExtensions().AppendItem(raw);
    }
    auto* control = new TGIFGraphicControlExtension(frame);
    control->SetFrameDelay(static_cast<std::uint16_t>(delays[i]));
    if (i == 2) {
      control->SetTransparencyOn(true);
      control->SetTransparentIndex(2);
      control->SetDisposalMethod(TGIFDisposal::ToBackground);
    }
    frame->FrameExtensions().AppendItem(control);
    image.AppendFrame(frame);
  }
  const std::string file = TempDir("ext-interop") + "/anim.gif";
  image.WriteToFile(file);

  const std::string info = RunTool("gifsicle --info " + file);
  EXPECT_NE(info.find("3 images"), std::string::npos) << info;
  EXPECT_NE(info.find("loop count 3"), std::string::npos) << info;
  EXPECT_NE(info.find("comment made by the codec"), std::string::npos) << info;
  EXPECT_NE(info.find("delay 0.25s"), std::string::npos) << info;
  EXPECT_NE(info.find("delay 0.07s"), std::string::npos) << info;
  EXPECT_NE(info.find("delay 1.30s"), std::string::npos) << info;
  EXPECT_NE(info.find("transparent 2"), std::string::npos) << info;
  EXPECT_NE(info.find("disposal background"), std::string::npos) << info;
  // giftext must read through to the trailer without an error.
  const std::string text = RunTool("giftext " + file);
  EXPECT_NE(text.find("GIF file terminated normally."), std::string::npos) << text;

  // giflib keeps the extension blocks of each frame; compare their bytes.
  int error = 0;
  GifFileType* gif = DGifOpenFileName(file.c_str(), &error);
  ASSERT_NE(gif, nullptr);
  ASSERT_EQ(DGifSlurp(gif), GIF_OK);
  ASSERT_EQ(gif->ImageCount, 3);
  const SavedImage& first = gif->SavedImages[0];
  // Loop (header and sub-block), comment, raw application (header and block), control.
  ASSERT_EQ(first.ExtensionBlockCount, 6);
  EXPECT_EQ(first.ExtensionBlocks[0].Function, APPLICATION_EXT_FUNC_CODE);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(first.ExtensionBlocks[0].Bytes), 11), "NETSCAPE2.0");
  // The loop sub-block as giflib keeps it: id 1, then loop count 3 in two little-endian bytes.
  EXPECT_EQ(Bytes(first.ExtensionBlocks[1].Bytes, first.ExtensionBlocks[1].Bytes + 3), (Bytes{1, 3, 0}));
  EXPECT_EQ(first.ExtensionBlocks[2].Function, COMMENT_EXT_FUNC_CODE);
  // Index 4 is the raw application's data block, which follows its header block at index 3.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(first.ExtensionBlocks[4].Bytes), 3), "\x09\x08\x07");
  GraphicsControlBlock gcb{};
  // Reads the control extension saved with the third frame, index 2.
  ASSERT_EQ(DGifSavedExtensionToGCB(gif, 2, &gcb), GIF_OK);
  EXPECT_EQ(gcb.DelayTime, 130);
  EXPECT_EQ(gcb.TransparentColor, 2);
  EXPECT_EQ(gcb.DisposalMode, DISPOSE_BACKGROUND);
  DGifCloseFile(gif, &error);

  // And back: the same bytes once more.
  TGIFImage again;
  // Loading the written file and saving it again must give the same bytes as saving the original
  // image.
  again.LoadFromStream(*std::make_unique<TFileStream>(file, TFileMode::fmOpenRead));
  TMemoryStream a, b;
  image.SaveToStream(a);
  again.SaveToStream(b);
  EXPECT_EQ(a.Bytes(), b.Bytes());
}

}  // namespace
