/*
 * Gives each fixed text of the GIF codec a name in namespace gifmsg, so that every site that
 * raises or reports it uses the same wording. Because the constants are inline constexpr, each has
 * a single definition however many sources include the header. Besides errors and warnings, the
 * table holds the clipboard format's name and the progress captions.
 */
#pragma once
// The codec's fixed texts, in one table. Errors are raised with these exact texts; warnings are
// reported with them.

namespace gifmsg {
inline constexpr const char* PrematureEnd = "Premature end of data";
inline constexpr const char* ColorTableOverflow = "Color table overflow";
inline constexpr const char* InvalidColorIndex = "Invalid color index";
// TGIFHeader::SaveToStream gives this for an image without frames, before writing any byte.
inline constexpr const char* UnsupportedVersion = "Unsupported GIF version";
inline constexpr const char* InvalidSignature = "Invalid GIF signature";
inline constexpr const char* UnknownExtension = "Unknown extension type";
inline constexpr const char* InvalidExtensionIntroducer = "Invalid extension introducer";
inline constexpr const char* DIBAllocFailed = "Failed to allocate memory for GIF DIB";
inline constexpr const char* DecoderUnderrun = "Decoder bit buffer under-run";
inline constexpr const char* CircularDecoderEntry = "Circular decoder table entry";
inline constexpr const char* InvalidCodeSize = "Invalid LZW minimum code size";
// A warning rather than an error: TGIFTrailer::LoadFromStream reports it for a final byte other
// than 0x3B. The end of the stream at that point reports nothing.
inline constexpr const char* InvalidTrailer = "Invalid Image trailer";
inline constexpr const char* ExtensionLabelMismatch = "Internal error: Extension Instance does not match Extension Label";
inline constexpr const char* UnsupportedAppBlockSize = "Unsupported Application Extension block size";
inline constexpr const char* UnknownBlockType = "Unknown GIF block type";
// TGIFImage::AppendFrame gives this for a source that is neither a graphic nor a TGIFSubImage.
inline constexpr const char* UnsupportedClass = "Object type not supported for operation";
inline constexpr const char* InvalidGIFData = "Invalid GIF data";
// SetScreenHeight and SetScreenWidth refuse, with this text or the next, a value that some frame
// reaches beyond.
inline constexpr const char* HeightTooSmall = "Image height too small for contained frames";
inline constexpr const char* WidthTooSmall = "Image width too small for contained frames";
inline constexpr const char* ClipboardFailed = "Failed to store GIF on clipboard";
inline constexpr const char* UnsupportedClipboardFormat = "Unsupported clipboard format";
inline constexpr const char* ExceedsScreen = "Image exceeds Logical Screen size";
inline constexpr const char* NoColorTable = "No global or local color table defined";
inline constexpr const char* InvalidPixelCoordinates = "Invalid pixel coordinates";
inline constexpr const char* UnsupportedPixelFormat = "Unsupported PixelFormat";
// Also refuses screen sizes outside 0..Limits.MaxFrameDimension.
inline constexpr const char* InvalidImageDimensions = "Invalid image dimensions";
inline constexpr const char* NoDIB = "Image has no DIB";
inline constexpr const char* InvalidStreamOperation = "Invalid stream operation";
inline constexpr const char* ColorNotInTable = "Color not in color table";
inline constexpr const char* ColorTableEmpty = "Color table is empty";
inline constexpr const char* ImageEmpty = "Image is empty";
inline constexpr const char* InvalidReductionMethod = "Invalid reduction method";
// Refusals that keep ownership sound and memory bounded.
inline constexpr const char* ItemAlreadyInList = "Item is already in a list";
// Together with the text above, it names a refusal of TGIFList::AppendItem; the caller keeps the
// item.
inline constexpr const char* ItemOfOtherImage = "Item belongs to another image";
inline constexpr const char* ImageTooLarge = "Image data exceeds the size limit";

// Also the name under which the codec's start-up registers GIFClipboardFormat.
inline constexpr const char* GIFImageDescription = "GIF Image";

inline constexpr const char* ProgressLoading = "Loading...";
// TGIFImageList::SaveToStream reports it after each frame it writes.
inline constexpr const char* ProgressSaving = "Saving...";
inline constexpr const char* ProgressConverting = "Converting...";
inline constexpr const char* ProgressRendering = "Rendering...";
inline constexpr const char* ProgressCopying = "Copying...";
inline constexpr const char* ProgressOptimizing = "Optimizing...";
}  // namespace gifmsg
