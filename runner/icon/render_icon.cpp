// Renders the logo into the application icons at build time:
//   korvane_icon_renderer LOGO.svg ICON.png ICON.ico
// ICON.png is 256 × 256 (desktop entry); ICON.ico holds five sizes as PNG images (Win32 runner).
#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSvgRenderer>
#include <QtEndian>

#include <cstdio>
#include <vector>

namespace {

// The order matters: icoBytes takes the size of image i from entry i, and main uses the last
// image, 256, as the PNG icon.
constexpr int kIconSizes[] = {16, 24, 32, 48, 256};

QImage render(QSvgRenderer& renderer, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so the background must be cleared before drawing.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    return image;
}

QByteArray pngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// T sets the width of the field, so callers name it: a plain 1 would go out as a four-byte int.
// append<quint16>(out, 1) writes the bytes 01 00 on any machine.
template <typename T> void append(QByteArray& out, T value)
{
    const T little = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&little), sizeof(little));
}

// ICO container: header, one directory entry per image, then the PNG images.
QByteArray icoBytes(const std::vector<QByteArray>& images)
{
    QByteArray out;
    append<quint16>(out, 0); // reserved
    append<quint16>(out, 1); // icon
    append<quint16>(out, static_cast<quint16>(images.size()));
    // Image data starts after the 6-byte header and one 16-byte entry per image: 6 + 16 * 5 = 86
    // for five images. Each entry advances the offset by its image's size, so the images must
    // follow in the same order.
    quint32 offset = 6 + 16 * static_cast<quint32>(images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        const int size = kIconSizes[i];
        out.append(static_cast<char>(size >= 256 ? 0 : size)); // 0 stands for 256
        out.append(static_cast<char>(size >= 256 ? 0 : size));
        out.append(char(0)); // no palette
        out.append(char(0)); // reserved
        append<quint16>(out, 1); // colour planes
        append<quint16>(out, 32); // bits per pixel
        append<quint32>(out, static_cast<quint32>(images[i].size()));
        append<quint32>(out, offset);
        offset += static_cast<quint32>(images[i].size());
    }
    for (const QByteArray& image : images) {
        out.append(image);
    }
    return out;
}

// QSaveFile replaces the target only on commit, so a failed or short write leaves an existing icon
// unchanged.
bool write(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(file.errorString()));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    // drawing needs no screen
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    // The program's own name counts as the first of the four.
    if (arguments.size() != 4) {
        std::fprintf(stderr, "usage: korvane_icon_renderer LOGO.svg ICON.png ICON.ico\n");
        return 2;
    }
    QSvgRenderer renderer(arguments[1]);
    if (!renderer.isValid()) {
        std::fprintf(stderr, "cannot read the logo %s\n", qPrintable(arguments[1]));
        return 1;
    }
    std::vector<QByteArray> images;
    for (int size : kIconSizes) {
        images.push_back(pngBytes(render(renderer, size)));
    }
    // If the PNG cannot be written, the ICO is not attempted; write has already printed the
    // reason.
    return write(arguments[2], images.back()) && write(arguments[3], icoBytes(images)) ? 0 : 1;
}
