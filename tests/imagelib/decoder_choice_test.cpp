// Which decoder a name or the data's first bytes select, and the file paths through the file sources.
#include <gtest/gtest.h>
#include <png.h>

#include <fstream>
#include <typeinfo>

#include "imagelib/decoders.h"
#include "imagelib/fixtures.h"

namespace
{
using lk::misc::imagelib::CBmpDecoder;
using lk::misc::imagelib::CGifDecoder;
using lk::misc::imagelib::CJpeg2kDecoder;
using lk::misc::imagelib::CJpegDecoder;
using lk::misc::imagelib::CPngDecoder;
using lk::misc::imagelib::ImageDecoderPtr;
using lk::test::Bytes;

// Checks how a decoder is picked, first from the data's leading bytes, then from a file name, and
// then through the calls that read whole files or memory. The choice comes back as a pointer to a
// base class, so the tests reduce it to one of these values and compare that. A name with a known
// extension decides by itself; otherwise the signature decides, provided that there is data to
// look at. Tests that touch the disk write their files into the fixture's directory, and log lines
// confirm why nothing was chosen.
enum class Kind
{
    None,
    Png,
    Jpeg,
    Gif,
    Bmp,
    Codestream,
    Jp2,
    Jpt
};

// Identifies the concrete class by trying one cast after another. The three JPEG 2000 kinds share
// a class and are told apart by m_CodecKind. A null pointer, an unlisted class and a codec kind
// outside 0 to 2 all end up as None.
Kind KindOf(const ImageDecoderPtr& decoder)
{
    if (!decoder)
        return Kind::None;
    if (dynamic_cast<CPngDecoder*>(decoder.get()))
        return Kind::Png;
    if (dynamic_cast<CJpegDecoder*>(decoder.get()))
        return Kind::Jpeg;
    if (dynamic_cast<CGifDecoder*>(decoder.get()))
        return Kind::Gif;
    if (dynamic_cast<CBmpDecoder*>(decoder.get()))
        return Kind::Bmp;
    if (auto* j2k = dynamic_cast<CJpeg2kDecoder*>(decoder.get()))
    {
        // Indexed by m_CodecKind, so the order here must follow the decoder's numbering: 0 is a
        // codestream, 1 a JP2 file, 2 a JPT stream.
        const Kind kinds[] = {Kind::Codestream, Kind::Jp2, Kind::Jpt};
        return j2k->m_CodecKind >= 0 && j2k->m_CodecKind < 3 ? kinds[j2k->m_CodecKind] : Kind::None;
    }
    return Kind::None;
}

class DecoderChoiceTest : public lk::test::LoggedTest
{
};

// Cases come in pairs around a limit: 8 bytes make a PNG and 7 don't, 6 make a GIF and 5 don't. BM
// followed by a GIF signature is still a BMP, as a signature counts only at the start of the data.
// JP2 is recognised both by its full 12-byte box and by the last four bytes alone.
TEST_F(DecoderChoiceTest, SignaturesAreTestedInOrderAndOnlyWhenLongEnough)
{
    struct Case
    {
        Bytes data;
        Kind kind;
    };
    const Case cases[] = {
        {{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, Kind::Png},
        {{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A}, Kind::None}, // 7 bytes: too short for PNG
        {{0xFF, 0xD8, 0xFF}, Kind::Jpeg},
        {{'G', 'I', 'F', '8', '7', 'a'}, Kind::Gif},
        {{'G', 'I', 'F', '8', '9', 'a', 0}, Kind::Gif},
        {{'G', 'I', 'F', '8', '9'}, Kind::None}, // 5 bytes are never a GIF
        {{'G', 'I', 'F', '8', '8', 'a'}, Kind::None},
        {{'B', 'M'}, Kind::Bmp},
        {{'B', 'M', 'G', 'I', 'F', '8', '9', 'a'}, Kind::Bmp},
        {{0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A}, Kind::Jp2},
        {{0x0D, 0x0A, 0x87, 0x0A}, Kind::Jp2},
        {{0xFF, 0x4F, 0xFF, 0x51}, Kind::Codestream},
        {{0xFF, 0x4F, 0xFF}, Kind::None},
        {{'R', 'I', 'F', 'F'}, Kind::None},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.data));
        EXPECT_EQ(KindOf(lk::misc::imagelib::CreateDecoderBySignature(lk::test::View(c.data))), c.kind);
    }
    EXPECT_TRUE(Logged("[imagelib][3]: Image type does not satisfy any of known signatures."));

    // No data, no size or kind 0: nothing, and nothing logged.
    const Bytes png = cases[0].data;
    // The first log already holds the message whose absence is to be shown, so a fresh file is
    // opened for the three calls below.
    lk::diag::DestroyLog();
    ASSERT_TRUE(lk::diag::GetLog()->Open(m_Dir / "log2.lklog"));
    // Each call lacks just one thing: the size, the kind or the pointer. The 8 bytes themselves
    // are a valid PNG signature, so only the missing part can be the reason for getting no
    // decoder.
    EXPECT_FALSE(lk::misc::imagelib::CreateDecoderBySignature({png.data(), 0, lk::fs::kFileDataHeap}));
    EXPECT_FALSE(lk::misc::imagelib::CreateDecoderBySignature({png.data(), 8, lk::fs::kFileDataNone}));
    EXPECT_FALSE(lk::misc::imagelib::CreateDecoderBySignature({nullptr, 8, lk::fs::kFileDataHeap}));
    // The file is read straight from disk, so buffered lines must be written out first or the
    // search could miss them.
    lk::diag::GetLog()->Flush();
    EXPECT_EQ(lk::test::ReadWholeFile(m_Dir / "log2.lklog").find("known signatures"), std::string::npos);
}

// Only A to Z are folded. The two odd letters catch shortcuts: U+00CE cut to 7 bits is 0x4E, 'N',
// and U+FF50 cut to its low byte is 0x50, 'P', so either name would pass for png. A name without a
// dot counts as its own extension, but a dot in a directory name doesn't count, and a trailing
// space is part of the extension.
TEST_F(DecoderChoiceTest, ExtensionsSelectDecodersIgnoringAsciiCase)
{
    struct Case
    {
        const char16_t* name;
        Kind kind;
    };
    const Case cases[] = {
        {u"title.png", Kind::Png},
        {u"photo.JPG", Kind::Jpeg},
        {u"anim.Gif", Kind::Gif},
        {u"old.bmp", Kind::Bmp},
        {u"a.j2k", Kind::Codestream},
        {u"a.JP2", Kind::Jp2},
        {u"a.jpt", Kind::Jpt},
        {u"a.j2c", Kind::Codestream},
        {u"a.jpc", Kind::Codestream},
        {u"archive.tar.png", Kind::Png},
        {u"png", Kind::Png},
        {u"dir.png/file", Kind::None},
        {u"photo.jpeg", Kind::None},
        {u"x.p\u00CEg", Kind::None},
        {u"x.png ", Kind::None},
        {u"x.\uFF50ng", Kind::None},
        {u"", Kind::None},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(lk::fs::CPath(c.name).GetNarrow());
        // The null second argument means that there is nowhere to put file contents, so the name
        // alone must decide and none of these files has to exist.
        EXPECT_EQ(KindOf(lk::misc::imagelib::CreateDecoderByName(lk::fs::CPath(c.name), nullptr)), c.kind);
    }
    EXPECT_TRUE(Logged("[imagelib][3]: Image type must be png, jpg, gif, bmp, j2k, jp2, jpt, j2c, jpc. File: "
                       "'photo.jpeg'"));
    EXPECT_EQ(lk::misc::imagelib::GetFileExtension(lk::fs::CPath(u"archive.tar.png")), u"png");
    EXPECT_EQ(lk::misc::imagelib::GetFileExtension(lk::fs::CPath(u"noext")), u"noext");
}

TEST_F(DecoderChoiceTest, AnUnknownExtensionIsSniffedWhenTheFileMayBeRead)
{
    const Bytes png = lk::test::EncodePng(2, 1, PNG_COLOR_TYPE_RGB, 8, {255, 0, 0, 0, 0, 255});
    const std::string path = m_Dir / "picture.jpeg";
    // The stream is a temporary and closes at the end of the statement, so the bytes are on disk
    // before the file is opened for reading.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    const lk::fs::CPath file = lk::fs::CPath::FromNarrow(path);

    lk::fs::FileData data;
    // The extension jpeg is not in the list, only jpg is, so the contents are read and the PNG
    // signature decides. What was read is returned in data along with the decoder, sparing a
    // second read; the caller then owns it and has to release it.
    const ImageDecoderPtr decoder = lk::misc::imagelib::CreateDecoderByName(file, &data);
    EXPECT_EQ(KindOf(decoder), Kind::Png);
    EXPECT_EQ(data.size, png.size());
    lk::fs::ReleaseFileData(&data);

    lk::misc::imagelib::CImageData image;
    ASSERT_TRUE(lk::misc::imagelib::DecodeFile(file, image));
    EXPECT_EQ(image.m_SourcePath, file);
    ASSERT_EQ(image.m_Pixels.size(), 2u);
    EXPECT_EQ(image.m_Pixels[0], 0xFFFF0000u);
    EXPECT_EQ(image.m_Pixels[1], 0xFF0000FFu);
    uint32_t width = 0;
    uint32_t height = 0;
    ASSERT_TRUE(lk::misc::imagelib::GetImageInfoFromFile(file, width, height));
    EXPECT_EQ(width, 2u);
    EXPECT_EQ(height, 1u);

    // A known extension reads the file itself; data that matches nothing gives no decoder and no data.
    const std::string named = m_Dir / "copy.png";
    // The same bytes under a known extension take the other route, where the name picks the
    // decoder without any sniffing.
    std::filesystem::copy_file(path, named);
    ASSERT_TRUE(lk::misc::imagelib::DecodeFile(lk::fs::CPath::FromNarrow(named), image));
    EXPECT_EQ(image.m_SourcePath.GetNarrow(), named);
    std::ofstream(m_Dir / "text.dat") << "plain text";
    lk::fs::FileData none;
    EXPECT_FALSE(lk::misc::imagelib::CreateDecoderByName(lk::fs::CPath::FromNarrow(m_Dir / "text.dat"), &none));
    // On failure the caller gets no data either, so there is nothing to release here.
    EXPECT_EQ(none.data, nullptr);
    // The two missing files fail at different points: with .png a decoder is chosen and then there
    // is nothing to read, while with .jpeg the read needed for sniffing already fails.
    EXPECT_FALSE(lk::misc::imagelib::DecodeFile(lk::fs::CPath::FromNarrow(m_Dir / "missing.png"), image));
    EXPECT_FALSE(lk::misc::imagelib::DecodeFile(lk::fs::CPath::FromNarrow(m_Dir / "missing.jpeg"), image));
}

TEST_F(DecoderChoiceTest, MemoryDecodingUsesTheNameThenTheSignature)
{
    const Bytes png = lk::test::EncodePng(1, 1, PNG_COLOR_TYPE_GRAY, 8, {77});
    lk::misc::imagelib::CImageData image;
    // Memory has no source file, so a path left over from earlier use of the image must be
    // cleared, not kept.
    image.m_SourcePath = lk::fs::CPath(u"stale");
    ASSERT_TRUE(lk::misc::imagelib::DecodeMemory(lk::fs::CPath(u"a.jpeg"), image, lk::test::View(png)));
    EXPECT_TRUE(image.m_SourcePath.IsEmpty());
    EXPECT_EQ(image.m_Pixels.at(0), 0xFF4D4D4Du);
    // Falling back to the signature is normal here, so the complaint about the extension must not
    // be logged when the data settles the matter.
    EXPECT_FALSE(Logged("Image type must be"));
    // The name wins over the data: PNG bytes named .gif go to the GIF decoder, which refuses them.
    EXPECT_FALSE(lk::misc::imagelib::DecodeMemory(lk::fs::CPath(u"a.gif"), image, lk::test::View(png)));
    // The image still held the pixel of the successful decode above; a refusal has to empty it so
    // that old pixels can't pass for the new picture.
    EXPECT_TRUE(image.m_Pixels.empty());

    uint32_t width = 0;
    uint32_t height = 0;
    // An empty name selects nothing, which leaves the choice to the signature.
    EXPECT_TRUE(lk::misc::imagelib::GetImageInfo(lk::fs::CPath(), lk::test::View(png), width, height));
    EXPECT_EQ(width, 1u);
}
} // namespace
