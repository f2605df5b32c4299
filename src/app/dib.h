// CDib: the view's bitmap. An own pixel store of rows kept bottom-up (the picture's last row first),
// each row padded to 4 bytes, 24-bit pixels as blue, green, red. The board and hand pictures are composed
// on these bits directly (pieces copied with the magenta colour key, shadows halved under them); only
// lines, circles and text go through a QPainter, and the result reaches the screen through Draw*.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

class QPainter;

class CDib {
public:
    // The colour key of transparent pixels, 0xFF00FF.
    static constexpr std::uint8_t KEY_BLUE = 0xFF, KEY_GREEN = 0x00, KEY_RED = 0xFF;

    CDib() = default;
    CDib(const CDib&) = delete;
    CDib& operator=(const CDib&) = delete;

    // Sets the header (size and bits per pixel) and computes the stride; the pixels are dropped and come
    // back only with CreateSection. Negative sizes or a bit count other than 8, 16, 24, 32 leave an
    // empty header (stride 0).
    void Create(int nWidth, int nHeight, int nBitCount);
    // Allocates the pixels for the header, all bytes 0. 1 on success, 0 for an empty header or a size
    // past the store's limit (the object then has no pixels).
    int CreateSection();
    // Reads a JPEG or PNG file into a 24-bit image (alpha dropped). 1 on success; on failure logs
    // "[ERR] GDI+ Bitmap::FromFile", keeps the previous contents and returns 0.
    int LoadFile(const std::string& strPath);

    // Width and height while pixels exist, else 0.
    int GetWidth() const { return m_bSection ? m_nWidth : 0; }
    int GetHeight() const { return m_bSection ? m_nHeight : 0; }
    int GetBitCount() const { return m_nBitCount; }
    int GetStride() const { return m_nStride; }
    static int CalcStride(int nWidth, int nBitCount) { return ((nBitCount * nWidth + 7) / 8 + 3) & ~3; }
    // The pixel (x, y) counted from the top-left corner; the start of the pixels for a point outside
    // (null without pixels).
    std::uint8_t* GetPixelAddress(int x, int y);
    const std::uint8_t* GetPixelAddress(int x, int y) const;

    // Drawing onto a painter (nothing is drawn without one). 1, or 0 without a header or for a bit count
    // a QImage cannot show (8 and 16 bits).
    int Draw(QPainter* pPainter) const;
    int DrawStretch(QPainter* pPainter, QPoint ptDest, QSize sizeDest) const;
    // The source rectangle (source point from the top-left) 1:1 at the destination; the part of the
    // rectangle outside this image is left out.
    int DrawPart(QPainter* pPainter, QPoint ptDest, QPoint ptSrc, QSize size) const;

    // Copies a rectangle of this image into dest, leaving out colour-key pixels. 0 when the bit counts
    // differ; otherwise 1, with the rectangle cut to what lies inside both images.
    int CopyTransparent(CDib& dest, QPoint ptDest, QPoint ptSrc, QSize size) const;
    // Halves the destination pixels under this image's non-key pixels (24 bit; 32 bit: zeroed; 8 and 16
    // bit: every pixel zeroed). Return and clipping as CopyTransparent.
    int CopyShadow(CDib& dest, QPoint ptDest, QPoint ptSrc, QSize size) const;

    // A top-down copy of a part of the image (cut to the image), for the screen and for tests; a null
    // image without pixels or for 8 and 16 bits.
    QImage ToImage(const QRect& rect) const;
    QImage ToImage() const { return ToImage(QRect(0, 0, GetWidth(), GetHeight())); }
    // Lets a QPainter draw on the pixels (lines, shapes, text) through a top-down copy that is written
    // back afterwards. 0, with nothing drawn, without pixels or for 8 and 16 bits.
    int Paint(const std::function<void(QPainter&)>& fnPaint);
    // Fills the whole image with one colour (0x00BBGGRR). 24 and 32 bit only.
    void Fill(std::uint32_t nColorref);

private:
    enum class CopyKind { Transparent, Shadow };
    int CopyRect(CDib& dest, QPoint ptDest, QPoint ptSrc, QSize size, CopyKind kind) const;
    bool IsKey(const std::uint8_t* p) const;
    QImage::Format ImageFormat() const;
    void WriteBack(const QImage& image);

    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nBitCount = 0;
    int m_nStride = 0;
    bool m_bSection = false;
    std::vector<std::uint8_t> m_bits;
};
