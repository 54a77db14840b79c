/*
 * Tests the palette handle functions: creating, reading, copying and deleting palettes, and what
 * invalid handles return. It also covers the stock default palette, the 256-entry halftone
 * palette, and the TPaletteHandle owner. LivePaletteHandleCount counts handles still alive, which
 * lets a test check that the owner frees what it holds.
 */
#include <gtest/gtest.h>

#include "gdi/palette.h"

TEST(Palettes, CreateReadDelete) {
  const PALETTEENTRY e[3] = {{1, 2, 3, 0}, {4, 5, 6, PC_NOCOLLAPSE}, {250, 251, 252, 0}};
  const HPALETTE p = CreatePalette(e, 3);
  ASSERT_NE(p, 0u);
  EXPECT_TRUE(IsPaletteHandle(p));
  EXPECT_EQ(GetPaletteEntryCount(p), 3);
  PALETTEENTRY out[4] = {};
  // Reading starts at entry 1 and asks for four, but only entries 1 and 2 exist. Two are copied,
  // so out[0] is entry 1 and out[1] is entry 2.
  EXPECT_EQ(GetPaletteEntries(p, 1, 4, out), 2);  // clipped to the palette
  EXPECT_EQ(out[0].peFlags, PC_NOCOLLAPSE);
  EXPECT_EQ(out[1].peBlue, 252);
  // (240,240,240) lies nearest to entry 2 (250,251,252) rather than the two dark entries.
  EXPECT_EQ(GetNearestPaletteIndex(p, RGB(240, 240, 240)), 2);

  const HPALETTE copy = CopyPalette(p);
  EXPECT_NE(copy, p);
  EXPECT_TRUE(DeleteObject(p));
  EXPECT_EQ(PaletteEntries(copy).size(), 3u) << "a copy outlives its original";
  EXPECT_TRUE(DeleteObject(copy));
}

TEST(Palettes, BadHandlesReadAsEmpty) {
  const PALETTEENTRY e[1] = {{9, 9, 9, 0}};
  const HPALETTE deleted = CreatePalette(e, 1);
  DeleteObject(deleted);
  PALETTEENTRY out[1];
  // The handles tested are null, a deleted handle and a value never handed out. Each function
  // reports failure with 0, false or -1.
  for (HPALETTE h : {HPALETTE(0), deleted, HPALETTE(0xDEADBEEF)}) {
    EXPECT_FALSE(IsPaletteHandle(h));
    EXPECT_EQ(GetPaletteEntryCount(h), 0);
    EXPECT_EQ(GetPaletteEntries(h, 0, 1, out), 0);
    EXPECT_EQ(SetPaletteEntries(h, 0, 1, e), 0);
    EXPECT_EQ(CopyPalette(h), 0u);
    EXPECT_EQ(GetNearestPaletteIndex(h, 0), -1);
    EXPECT_FALSE(DeleteObject(h));
  }
  // A zero count and a null entry array are both refused with a 0 handle.
  EXPECT_EQ(CreatePalette(e, 0), 0u);
  EXPECT_EQ(CreatePalette(nullptr, 1), 0u);
}

TEST(Palettes, StockPaletteCannotBeDeletedOrChanged) {
  const HPALETTE stock = GetStockDefaultPalette();
  EXPECT_EQ(GetPaletteEntryCount(stock), 20);
  // DeleteObject returns true each time, yet the handle stays valid and GetStockDefaultPalette
  // keeps returning it.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(DeleteObject(stock));  // succeeds and does nothing
  EXPECT_TRUE(IsPaletteHandle(stock));
  EXPECT_EQ(GetStockDefaultPalette(), stock);
  const PALETTEENTRY red = {255, 0, 0, 0};
  // The write to the stock palette returns 0, and entry 0 keeps its red of 0.
  EXPECT_EQ(SetPaletteEntries(stock, 0, 1, &red), 0);
  const auto e = PaletteEntries(stock);
  EXPECT_EQ(e[0].peRed, 0);
  EXPECT_EQ(e[19].peRed, 255);
  EXPECT_EQ(e[19].peBlue, 255);
  EXPECT_EQ(e[13].peRed, 255) << "the reds of the second ten";
  EXPECT_EQ(e[13].peGreen, 0);
}

TEST(Palettes, HalftonePalette) {
  const HPALETTE h = CreateHalftonePalette();
  const auto e = PaletteEntries(h);
  ASSERT_EQ(e.size(), 256u);
  const auto& sys = SystemColors20();
  // The first ten and last ten halftone entries (246 to 255) match the two halves of the 20 system
  // colours, compared here by green.
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(e[static_cast<std::size_t>(i)].peGreen, sys[i].peGreen);
    EXPECT_EQ(e[static_cast<std::size_t>(246 + i)].peGreen, sys[10 + i].peGreen);
  }
  EXPECT_TRUE(DeleteObject(h));
  // The second delete fails because the handle is no longer valid.
  EXPECT_FALSE(DeleteObject(h));
}

TEST(Palettes, AnOwningHandleFreesItsPaletteAndTheLiveCountShowsIt) {
  GetStockDefaultPalette();  // the stock palette is never counted
  const int before = LivePaletteHandleCount();
  const PALETTEENTRY e[2] = {{1, 2, 3, 0}, {4, 5, 6, 0}};
  HPALETTE first = 0, second = 0;
  {
    TPaletteHandle owner(CreatePalette(e, 2));
    first = owner.get();
    EXPECT_EQ(LivePaletteHandleCount(), before + 1);
    // reset deletes the first palette at once, so the live count stays at before + 1.
    owner.reset(CreatePalette(e, 1));  // the first one goes at once
    second = owner.get();
    EXPECT_FALSE(IsPaletteHandle(first));
    // The move leaves owner empty. moved frees the second palette at the end of the block, which
    // brings the count back to before.
    TPaletteHandle moved(std::move(owner));
    EXPECT_FALSE(owner);
    EXPECT_EQ(moved.get(), second);
    EXPECT_EQ(LivePaletteHandleCount(), before + 1);
  }
  EXPECT_FALSE(IsPaletteHandle(second));
  EXPECT_EQ(LivePaletteHandleCount(), before);

  // A released handle is the caller's to free.
  TPaletteHandle owner(CreatePalette(e, 2));
  // After release the owner holds nothing, so reset frees nothing. DeleteObject is then needed to
  // bring the count back.
  const HPALETTE released = owner.release();
  owner.reset();
  EXPECT_TRUE(IsPaletteHandle(released));
  EXPECT_TRUE(DeleteObject(released));
  EXPECT_EQ(LivePaletteHandleCount(), before);
}
