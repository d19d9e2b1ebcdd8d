/*
 * Reads an INI skin file into a finished Skin, or fails with a ComponentError. ReadSkinFile hands
 * the path to a Reader, whose Read first checks the file through TextFile::ReadAll under a size
 * limit, then parses it with QSettings and fills the Skin section by section. Every value is
 * fetched through Text, which records its key in m_used, so that RejectUnknownKeys can refuse, at
 * the end, any key that no reader asked for. Every fault goes through Fail, which throws, so a
 * half-built Skin is dropped and never returned.
 */
#include "skins/SkinReader.h"

#include "components/ComponentError.h"
#include "platform/FileError.h"
#include "platform/TextFile.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QSet>
#include <QSettings>
#include <cstring>

namespace {

// A skin is a page of text; anything larger is not one, and is not read.
constexpr size_t kMaxFileSize = 256 * 1024;
// Its pictures are small too; a photograph as the window's background fits.
constexpr size_t kMaxImageSize = 16 * 1024 * 1024;

// How a key is named to the user: "[Button] Face".
QString Shown(const QString& key) {
    // QSettings names a key "Section/Key", and a key with no slash came from before any section,
    // so "Button/Face" is shown as "[Button] Face".
    const qsizetype slash = key.indexOf('/');
    if (slash < 0)
        return key + QStringLiteral(" (outside any section)");
    return QStringLiteral("[%1] %2").arg(key.left(slash), key.mid(slash + 1));
}

// Holds the state of one read; m_ini points at a QSettings that lives only inside Read, so the
// helpers are only valid while Read runs.
class Reader {
public:
    explicit Reader(const QString& path)
        : m_path(path) {}

    std::shared_ptr<const Skin> Read() {
        // The check comes before QSettings opens the path; the text it reads is thrown away, and
        // only its failure matters.
        CheckFile();
        QSettings ini(m_path, QSettings::IniFormat);
        if (ini.status() == QSettings::AccessError)
            Fail(QStringLiteral("it cannot be read"));
        if (ini.status() == QSettings::FormatError)
            Fail(QStringLiteral("it is not a well-formed INI file"));
        // The helpers below reach the settings and the folder through these members, so they must
        // be set before any value is read.
        m_ini = &ini;
        m_folder = QFileInfo(m_path).absoluteDir();

        auto skin = std::make_shared<Skin>();
        skin->file = QFileInfo(m_path).absoluteFilePath();
        // The format is checked before any value, so a file of a newer format fails on its format
        // number rather than on a key this reader does not know.
        skin->format = Format();
        skin->name = Text(QStringLiteral("Skin/Name"));
        // The window comes first because the button and label defaults take its text and accent
        // colours.
        ReadWindow(skin->window);
        ReadButton(skin->button, skin->window);
        ReadLabel(skin->label, skin->window);
        ReadLink(skin->link);
        // This comes last, after every reader has put its keys into m_used.
        RejectUnknownKeys();
        return skin;
    }

private:
    // Every failure ends here; the message names the file in native separators, and the exception
    // carries it as local 8-bit text.
    [[noreturn]] void Fail(const QString& fault) const {
        const QString text = QStringLiteral("The skin file \"%1\" cannot be used: %2.")
                                 .arg(QDir::toNativeSeparators(m_path), fault);
        throw ComponentError(ComponentError::Failed, text.toLocal8Bit().toStdString());
    }

    // Only a small regular file is a skin; anything else under the name (a
    // pipe, a device, a folder) is refused before anything waits on it.
    void CheckFile() const {
        try {
            TextFile::ReadAll(m_path.toLocal8Bit().toStdString(), kMaxFileSize);
        } catch (const FileError& e) {
            Fail(Why(e, QStringLiteral("it is too large to be a skin file")));
        }
    }

    // Turns the cause of a FileError into the end of a sentence; the caller supplies the text for
    // a file that is over the limit.
    QString Why(const FileError& e, const QString& tooLarge) const {
        switch (e.cause()) {
        case FileError::Cause::NotFound:
            return QStringLiteral("it does not exist");
        case FileError::Cause::NotAFile:
            // NotAFile covers folders and special files alike, so the path is looked at again to
            // tell a folder apart.
            return QFileInfo(m_path).isDir() ? QStringLiteral("it is a folder, not a file")
                                             : QStringLiteral("it is not a regular file");
        case FileError::Cause::TooLarge:
            return tooLarge;
        default:
            return QStringLiteral("it cannot be read (%1)")
                .arg(QString::fromLocal8Bit(std::strerror(e.osError())));
        }
    }

    int Format() {
        const QString key = QStringLiteral("Skin/Format");
        // Presence is tested first, because a missing key would otherwise reach toInt as empty
        // text and give a less helpful message.
        if (!m_ini->contains(key))
            Fail(QStringLiteral("it has no [Skin] Format; a skin file begins with [Skin] and "
                                "Format=%1")
                     .arg(Skin::kFormat));
        bool ok = false;
        const int format = Text(key).toInt(&ok);
        // Text such as "abc", and any number below 1 such as "0", is refused.
        if (!ok || format < 1)
            Fail(QStringLiteral("[Skin] Format \"%1\" is not a format number").arg(Text(key)));
        if (format > Skin::kFormat)
            Fail(QStringLiteral("it is in format %1, and this program reads formats up to %2")
                     .arg(format)
                     .arg(Skin::kFormat));
        return format;
    }

    void ReadWindow(Skin::Window& w) {
        w.background = Colour(QStringLiteral("Window/Background"), QColor(0xf0, 0xf0, 0xf0));
        w.text = Colour(QStringLiteral("Window/Text"), QColor(0x20, 0x20, 0x20));
        w.accent = Colour(QStringLiteral("Window/Accent"), QColor(0x38, 0x74, 0xd8));
        w.image = Image(QStringLiteral("Window/Image"));
        // An empty value or "Stretch" in any case leaves tile as it is; "tile" sets it; any other
        // word, such as "Fit", fails.
        const QString mode = Text(QStringLiteral("Window/ImageMode"));
        if (mode.compare(QStringLiteral("Tile"), Qt::CaseInsensitive) == 0)
            w.tile = true;
        else if (!mode.isEmpty() && mode.compare(QStringLiteral("Stretch"), Qt::CaseInsensitive))
            Fail(QStringLiteral("[Window] ImageMode \"%1\" is neither Stretch nor Tile").arg(mode));
    }

    void ReadButton(Skin::Button& b, const Skin::Window& w) {
        const QString s = QStringLiteral("Button/");
        // The fallback for the normal face: a near-white face, the window's text colour, a grey
        // border and no image.
        SkinFace plain{QColor(0xfa, 0xfa, 0xfa), w.text, QColor(0xa0, 0xa0, 0xa0), {}};
        b.normal = Face(s, QString(), plain);
        // States the file leaves out follow from the normal face.
        SkinFace hover = b.normal;
        // The hover and pressed faces are derived from the normal face as the file left it; with
        // the default face of 250 in each channel, darker(106) gives about 236 and darker(118)
        // about 212.
        hover.face = b.normal.face.darker(106);
        hover.border = w.accent;
        b.hover = Face(s, QStringLiteral("Hover"), hover);
        SkinFace pressed = b.normal;
        pressed.face = b.normal.face.darker(118);
        pressed.border = w.accent;
        b.pressed = Face(s, QStringLiteral("Pressed"), pressed);
        SkinFace disabled = b.normal;
        // Disabled text sits midway between the text and the face colours; the defaults give (32 +
        // 250) / 2 = 141 in each channel, keeping the text's alpha.
        disabled.text = Mix(b.normal.text, b.normal.face);
        b.disabled = Face(s, QStringLiteral("Disabled"), disabled);
        // Each Number fails on a value outside its inclusive range, for example Radius=41.
        b.radius = Number(s + QStringLiteral("Radius"), 3, 0, 40);
        b.borderWidth = Number(s + QStringLiteral("BorderWidth"), 1, 0, 8);
        b.imageMargin = Number(s + QStringLiteral("ImageMargin"), 0, 0, 64);
        b.font = Font(s);
    }

    void ReadLabel(Skin::Label& l, const Skin::Window& w) {
        const QString s = QStringLiteral("Label/");
        // A label has no fill or border unless the file gives one, and its text follows the
        // window's text colour.
        l.background = Colour(s + QStringLiteral("Background"), Qt::transparent);
        l.text = Colour(s + QStringLiteral("Text"), w.text);
        l.border = Colour(s + QStringLiteral("Border"), Qt::transparent);
        l.font = Font(s);
    }

    void ReadLink(Skin::Link& l) {
        const QString s = QStringLiteral("Link/");
        // When absent, a link colour stays an invalid QColor, which the caller can tell from a set
        // colour with isValid.
        l.text = Colour(s + QStringLiteral("Text"), QColor());
        l.visited = Colour(s + QStringLiteral("VisitedText"), QColor());
        l.hover = Colour(s + QStringLiteral("HoverText"), QColor());
    }

    // Keys are the section, the state and the part run together, such as "Button/HoverFace", or
    // "Button/Face" when the state is empty; the fallback image is used only when the file names
    // none.
    SkinFace Face(const QString& section, const QString& state, const SkinFace& fallback) {
        SkinFace f;
        f.face = Colour(section + state + QStringLiteral("Face"), fallback.face);
        f.text = Colour(section + state + QStringLiteral("Text"), fallback.text);
        f.border = Colour(section + state + QStringLiteral("Border"), fallback.border);
        f.image = Image(section + state + QStringLiteral("Image"));
        if (f.image.isNull())
            f.image = fallback.image;
        return f;
    }

    // An absent family stays empty; a size must parse as a number from 4 to 72 points inclusive,
    // so "3.5" and "big" both fail.
    SkinFont Font(const QString& section) {
        SkinFont f;
        f.family = Text(section + QStringLiteral("Font"));
        const QString size = Text(section + QStringLiteral("FontSize"));
        if (!size.isEmpty()) {
            bool ok = false;
            f.points = size.toDouble(&ok);
            if (!ok || f.points < 4 || f.points > 72)
                Fail(QStringLiteral("%1 \"%2\" is not a size from 4 to 72 points")
                         .arg(Shown(section + QStringLiteral("FontSize")), size));
        }
        // The value is lowered first, so "YES" and "False" are accepted; a bad value is then
        // quoted in lower case.
        const QString bold = Text(section + QStringLiteral("Bold")).toLower();
        if (bold == QLatin1String("true") || bold == QLatin1String("yes") || bold == "1")
            f.bold = true;
        else if (bold == QLatin1String("false") || bold == QLatin1String("no") || bold == "0")
            f.bold = false;
        else if (!bold.isEmpty())
            Fail(QStringLiteral("%1 \"%2\" is neither true nor false")
                     .arg(Shown(section + QStringLiteral("Bold")), bold));
        return f;
    }

    // The value as text; a list (the value had commas) comes back joined.
    QString Text(const QString& key) {
        // The key counts as used even when it is absent, which is harmless because
        // RejectUnknownKeys only walks keys the file holds.
        m_used.insert(key);
        const QVariant v = m_ini->value(key);
        if (v.typeId() == QMetaType::QStringList)
            return v.toStringList().join(QStringLiteral(", ")).trimmed();
        return v.toString().trimmed();
    }

    QColor Colour(const QString& key, const QColor& fallback) {
        const QString text = Text(key);
        if (text.isEmpty())
            return fallback;
        // Any text that QColor::fromString accepts is a colour; anything else fails instead of
        // silently falling back.
        const QColor colour = QColor::fromString(text);
        if (!colour.isValid())
            Fail(QStringLiteral("%1 \"%2\" is not a colour").arg(Shown(key), text));
        return colour;
    }

    int Number(const QString& key, int fallback, int lowest, int highest) {
        const QString text = Text(key);
        if (text.isEmpty())
            return fallback;
        bool ok = false;
        const int n = text.toInt(&ok);
        if (!ok || n < lowest || n > highest)
            Fail(QStringLiteral("%1 \"%2\" is not a whole number from %3 to %4")
                     .arg(Shown(key), text)
                     .arg(lowest)
                     .arg(highest));
        return n;
    }

    // Images are named relative to the skin file's folder. They are read
    // as the skin file is, so that a pipe or a device is refused at once.
    QImage Image(const QString& key) {
        const QString text = Text(key);
        if (text.isEmpty())
            return {};
        // A relative name is taken from the skin's folder; an absolute one stays as it is.
        const QString path = m_folder.absoluteFilePath(text);
        // A folder is reported on its own here, before ReadAll would give the vaguer not-a-file
        // cause.
        if (QFileInfo(path).isDir())
            Fail(QStringLiteral("%1 \"%2\" is a folder, not an image").arg(Shown(key), text));
        QByteArray bytes;
        try {
            const std::string read =
                TextFile::ReadAll(path.toLocal8Bit().toStdString(), kMaxImageSize);
            bytes = QByteArray(read.data(), static_cast<qsizetype>(read.size()));
        } catch (const FileError& e) {
            Fail(QStringLiteral("%1 \"%2\" cannot be loaded (%3)")
                     .arg(Shown(key), text, QString::fromLocal8Bit(e.what())));
        }
        // The picture is decoded from the bytes already read, so the file is not opened a second
        // time and its format is judged by its content.
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer);
        QImage image = reader.read();
        if (image.isNull())
            Fail(QStringLiteral("%1 \"%2\" cannot be loaded (%3)")
                     .arg(Shown(key), text, reader.errorString()));
        // Every picture of a skin comes back in this one pixel format.
        return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }

    // The first key of any section that no reader asked for fails the whole file; a misspelt
    // "Button/Colour" is reported as "[Button] Colour".
    void RejectUnknownKeys() const {
        for (const QString& key : m_ini->allKeys())
            if (!m_used.contains(key))
                Fail(QStringLiteral("%1 is not a key of skin format %2")
                         .arg(Shown(key))
                         .arg(Skin::kFormat));
    }

    // An integer average in each channel, rounding down, with the alpha of the first colour.
    static QColor Mix(const QColor& a, const QColor& b) {
        return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2,
                      (a.blue() + b.blue()) / 2, a.alpha());
    }

    QString m_path;
    QSettings* m_ini = nullptr;
    QDir m_folder;
    // Every key asked for through Text, whether or not the file holds it.
    QSet<QString> m_used;
};

} // namespace

// An empty path is the plain look and touches no file; any other path gives a whole skin or
// throws.
std::shared_ptr<const Skin> ReadSkinFile(const std::string& path) {
    if (path.empty())
        return nullptr;
    return Reader(QString::fromLocal8Bit(path)).Read();
}
