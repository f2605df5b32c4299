/*
 * Keeps a bottom-up pixel store whose header comes from Create and whose bytes come from
 * CreateSection or LoadFile. GetPixelAddress turns top-left coordinates into offsets in that
 * store, and the methods that read or write rows go through it. ToImage, Paint and the Draw
 * methods reach Qt by copying rows top-down into a QImage, and Paint copies them back with
 * WriteBack. CopyTransparent and CopyShadow share CopyRect, which clips the rectangle against both
 * images and then treats each pixel by the colour key. Without pixels, GetWidth and GetHeight give
 * 0, so the row loops do not run.
 */
#include "app/dib.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include <QPainter>
#include <QString>

#include "shared/info_window.h"

namespace {

// Larger images are refused rather than allocated: no picture of the program comes near it.
constexpr std::size_t MAX_PIXEL_BYTES = std::size_t{256} << 20;

bool IsValidBitCount(int nBitCount)
{
    return nBitCount == 8 || nBitCount == 16 || nBitCount == 24 || nBitCount == 32;
}

}  // namespace

void CDib::Create(int nWidth, int nHeight, int nBitCount)
{
    // Drops the old pixels and their capacity; with m_bSection false, GetWidth, GetHeight and
    // GetPixelAddress treat the object as empty until CreateSection succeeds.
    m_bits.clear();
    m_bits.shrink_to_fit();
    m_bSection = false;
    if (nWidth < 0 || nHeight < 0 || !IsValidBitCount(nBitCount)) {
        m_nWidth = m_nHeight = m_nBitCount = m_nStride = 0;
        return;
    }
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    m_nBitCount = nBitCount;
    // Rows are padded to 4 bytes: width 5 at 24 bits gives (120 + 7) / 8 = 15 bytes, rounded up to
    // 16.
    m_nStride = CalcStride(nWidth, nBitCount);
}

int CDib::CreateSection()
{
    // A zero width also ends here, because CalcStride gives 0 for it.
    if (m_nStride <= 0 || m_nHeight <= 0)
        return 0;
    // The product is taken in size_t, so a large stride times height cannot overflow int before
    // the limit check.
    const std::size_t nBytes = static_cast<std::size_t>(m_nStride) * static_cast<std::size_t>(m_nHeight);
    if (nBytes > MAX_PIXEL_BYTES)
        return 0;
    // An allocation failure gives 0 instead of an exception, the same result as an oversized
    // image.
    try {
        m_bits.assign(nBytes, 0);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    m_bSection = true;
    return 1;
}

int CDib::LoadFile(const std::string& strPath)
{
    QImage loaded(QString::fromStdString(strPath));
    if (loaded.isNull()) {
        OutputLog("[ERR] GDI+ Bitmap::FromFile\r\n", 0x000080, 0);
        return 0;
    }
    // Straight (not premultiplied) ARGB keeps the colour stored under a transparent pixel.
    const QImage argb = loaded.convertToFormat(QImage::Format_ARGB32);
    // The pixels are built in a separate object, so a failed allocation leaves this object's
    // header and pixels untouched.
    CDib image;
    image.Create(argb.width(), argb.height(), 24);
    if (!image.CreateSection()) {
        OutputLog("[ERR] GDI+ Bitmap::FromFile\r\n", 0x000080, 0);
        return 0;
    }
    for (int y = 0; y < argb.height(); y++) {
        const QRgb* pLine = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        // Qt rows run top-down, and GetPixelAddress maps row y to the stored row counted from the
        // bottom, so the picture is flipped here; alpha is not copied.
        std::uint8_t* p = image.GetPixelAddress(0, y);
        for (int x = 0; x < argb.width(); x++, p += 3) {
            p[0] = static_cast<std::uint8_t>(qBlue(pLine[x]));
            p[1] = static_cast<std::uint8_t>(qGreen(pLine[x]));
            p[2] = static_cast<std::uint8_t>(qRed(pLine[x]));
        }
    }
    m_nWidth = image.m_nWidth;
    m_nHeight = image.m_nHeight;
    m_nBitCount = image.m_nBitCount;
    m_nStride = image.m_nStride;
    // The swap hands the new pixels over; the old ones are freed with the local image when the
    // call ends.
    m_bits.swap(image.m_bits);
    m_bSection = true;
    return 1;
}

std::uint8_t* CDib::GetPixelAddress(int x, int y)
{
    // Shares the const version's clipping and offset arithmetic.
    return const_cast<std::uint8_t*>(std::as_const(*this).GetPixelAddress(x, y));
}

const std::uint8_t* CDib::GetPixelAddress(int x, int y) const
{
    if (!m_bSection)
        return nullptr;
    // A point outside the image gives the first stored byte, not null, so the callers clip first,
    // as ToImage and CopyRect do.
    if (x < 0 || x >= m_nWidth || y < 0 || y >= m_nHeight)
        return m_bits.data();
    // Rows are stored last first: with height 10, y = 0 is stored row 9 at offset 9 * stride, and
    // x is scaled by the bytes per pixel.
    return m_bits.data() + static_cast<std::size_t>(m_nHeight - y - 1) * m_nStride +
           static_cast<std::size_t>(x) * (m_nBitCount / 8);
}

QImage::Format CDib::ImageFormat() const
{
    // BGR888 keeps blue, green, red in memory order, which matches the 24-bit store byte for byte.
    if (m_nBitCount == 24)
        return QImage::Format_BGR888;
    if (m_nBitCount == 32)
        return QImage::Format_RGB32;  // blue, green, red, unused byte in memory order
    return QImage::Format_Invalid;
}

QImage CDib::ToImage(const QRect& rect) const
{
    // The rectangle is clipped first, so every GetPixelAddress in the loop lands inside the image.
    const QRect part = rect.intersected(QRect(0, 0, GetWidth(), GetHeight()));
    if (ImageFormat() == QImage::Format_Invalid || part.isEmpty())
        return QImage();
    QImage image(part.size(), ImageFormat());
    const std::size_t nRowBytes = static_cast<std::size_t>(part.width()) * (m_nBitCount / 8);
    // Copied row by row because the QImage has its own row stride and its rows run top-down; only
    // the pixel bytes are copied, not the padding.
    for (int j = 0; j < part.height(); j++)
        std::memcpy(image.scanLine(j), GetPixelAddress(part.x(), part.y() + j), nRowBytes);
    return image;
}

void CDib::WriteBack(const QImage& image)
{
    // Expects an image of this size and format, as Paint passes; the rows go back bottom-up
    // through GetPixelAddress.
    const std::size_t nRowBytes = static_cast<std::size_t>(m_nWidth) * (m_nBitCount / 8);
    for (int y = 0; y < m_nHeight; y++)
        std::memcpy(GetPixelAddress(0, y), image.constScanLine(y), nRowBytes);
}

int CDib::Paint(const std::function<void(QPainter&)>& fnPaint)
{
    QImage image = ToImage();
    if (image.isNull())
        return 0;
    {
        // The painter ends with this block, before the rows are copied back.
        QPainter painter(&image);
        fnPaint(painter);
    }
    // A differing format is converted, so each row's bytes match the store's layout.
    if (image.format() != ImageFormat())
        image = image.convertToFormat(ImageFormat());
    WriteBack(image);
    return 1;
}

void CDib::Fill(std::uint32_t nColorref)
{
    if (m_nBitCount != 24 && m_nBitCount != 32)
        return;
    const int nBytes = m_nBitCount / 8;
    // GetHeight is 0 without pixels, so the null address is never written.
    for (int y = 0; y < GetHeight(); y++) {
        std::uint8_t* p = GetPixelAddress(0, y);
        for (int x = 0; x < m_nWidth; x++, p += nBytes) {
            // A COLORREF holds red in its low byte: 0x000080 writes blue 0, green 0, red 0x80. The
            // fourth byte of a 32-bit pixel becomes 0, the value IsKey needs for a keyed 32-bit
            // pixel.
            p[0] = static_cast<std::uint8_t>(nColorref >> 16);
            p[1] = static_cast<std::uint8_t>(nColorref >> 8);
            p[2] = static_cast<std::uint8_t>(nColorref);
            if (nBytes == 4)
                p[3] = 0;
        }
    }
}

int CDib::Draw(QPainter* pPainter) const
{
    return DrawPart(pPainter, QPoint(0, 0), QPoint(0, 0), QSize(GetWidth(), GetHeight()));
}

int CDib::DrawStretch(QPainter* pPainter, QPoint ptDest, QSize sizeDest) const
{
    // With a header but no pixels, or with no painter, nothing is drawn and the result is still 1.
    if (m_nBitCount == 0 || ImageFormat() == QImage::Format_Invalid)
        return 0;
    const QImage image = ToImage();
    if (pPainter && !image.isNull())
        pPainter->drawImage(QRect(ptDest, sizeDest), image);
    return 1;
}

int CDib::DrawPart(QPainter* pPainter, QPoint ptDest, QPoint ptSrc, QSize size) const
{
    if (m_nBitCount == 0 || ImageFormat() == QImage::Format_Invalid)
        return 0;
    const QRect wanted(ptSrc, size);
    const QRect part = wanted.intersected(QRect(0, 0, GetWidth(), GetHeight()));
    const QImage image = ToImage(part);
    if (pPainter && !image.isNull())
        pPainter->drawImage(ptDest + (part.topLeft() - wanted.topLeft()), image);
    return 1;
}

bool CDib::IsKey(const std::uint8_t* p) const
{
    if (p[0] != KEY_BLUE || p[1] != KEY_GREEN || p[2] != KEY_RED)
        return false;
    // A 24-bit pixel is keyed by its three bytes alone; a 32-bit pixel also needs its fourth byte
    // to be 0.
    return m_nBitCount != 32 || p[3] == 0;
}

int CDib::CopyTransparent(CDib& dest, QPoint ptDest, QPoint ptSrc, QSize size) const
{
    return CopyRect(dest, ptDest, ptSrc, size, CopyKind::Transparent);
}

int CDib::CopyShadow(CDib& dest, QPoint ptDest, QPoint ptSrc, QSize size) const
{
    return CopyRect(dest, ptDest, ptSrc, size, CopyKind::Shadow);
}

int CDib::CopyRect(CDib& dest, QPoint ptDest, QPoint ptSrc, QSize size, CopyKind kind) const
{
    if (m_nBitCount != dest.m_nBitCount)
        return 0;
    // The part of the rectangle (in its own coordinates) that lies inside both images.
    const int x0 = std::max({0, -ptSrc.x(), -ptDest.x()});
    const int y0 = std::max({0, -ptSrc.y(), -ptDest.y()});
    // Example: an 8 x 8 source, a 20 x 20 destination, ptSrc (0, 0), ptDest (-4, 2) and size 10 x
    // 10 give x0 = 4, y0 = 0, x1 = min(10, 8, 24) = 8 and y1 = min(10, 8, 18) = 8, so source
    // columns 4..7 land on destination columns 0..3.
    const int x1 = std::min({size.width(), GetWidth() - ptSrc.x(), dest.GetWidth() - ptDest.x()});
    const int y1 = std::min({size.height(), GetHeight() - ptSrc.y(), dest.GetHeight() - ptDest.y()});
    // No overlap is not an error: the result is 1 and nothing changes.
    if (x1 <= x0 || y1 <= y0)
        return 1;
    const QRect src(ptSrc.x() + x0, ptSrc.y() + y0, x1 - x0, y1 - y0);
    const QRect dst(ptDest.x() + x0, ptDest.y() + y0, x1 - x0, y1 - y0);
    const int nBytes = m_nBitCount / 8;
    for (int j = 0; j < dst.height(); j++) {
        const std::uint8_t* s = GetPixelAddress(src.x(), src.y() + j);
        std::uint8_t* d = dest.GetPixelAddress(dst.x(), dst.y() + j);
        for (int i = 0; i < dst.width(); i++, s += nBytes, d += nBytes) {
            // Only 24 and 32-bit pixels are checked against the key. 8 and 16-bit pixels count as
            // never keyed, so Transparent copies them all and Shadow zeroes them all.
            const bool bKeyed = nBytes >= 3 && IsKey(s);
            if (kind == CopyKind::Transparent) {
                if (!bKeyed)
                    std::memcpy(d, s, static_cast<std::size_t>(nBytes));
            } else if (nBytes == 3) {
                if (!bKeyed) {
                    // Each channel is halved by a shift: 0xC8 becomes 0x64.
                    d[0] >>= 1;
                    d[1] >>= 1;
                    d[2] >>= 1;
                }
            } else if (!bKeyed) {
                // 32-bit shadow pixels are zeroed in all four bytes rather than halved.
                std::memset(d, 0, static_cast<std::size_t>(nBytes));
            }
        }
    }
    return 1;
}
