// A skin file, which users write by hand and pass on to each other: any bytes
// give a whole skin within its documented ranges or a ComponentError that
// names the file, never a crash, a hang or another kind of error.
//
// The reader takes a path, so each input is written to a file of its own in
// a folder in memory, beside a picture and a folder that a skin may name.
#include "FuzzCheck.h"
#include "components/ComponentError.h"
#include "skins/SkinReader.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <cstdio>
#include <string>

namespace {

QString MemoryFolder() {
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    return shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath();
}

struct SkinFolder {
    QTemporaryDir dir{MemoryFolder() + QStringLiteral("/corvalen-fuzz-skin-XXXXXX")};
    unsigned long count = 0;

    SkinFolder() {
        QImage face(6, 6, QImage::Format_ARGB32);
        face.fill(Qt::darkGray);
        FUZZ_CHECK(face.save(dir.filePath(QStringLiteral("face.png"))));
        FUZZ_CHECK(QDir(dir.path()).mkdir(QStringLiteral("faces")));
    }

    // A new name for every input: the INI reader caches files by name, size
    // and a time stamp in milliseconds, which would let one input read
    // another's text.
    std::string Write(const uint8_t* data, size_t size) {
        const std::string path =
            dir.filePath(QStringLiteral("input-%1.skn").arg(++count)).toStdString();
        std::FILE* f = std::fopen(path.c_str(), "wb");
        FUZZ_CHECK(f);
        FUZZ_CHECK(std::fwrite(data, 1, size, f) == size);
        FUZZ_CHECK(std::fclose(f) == 0);
        return path;
    }
};

bool ButtonInRange(const Skin::Button& b) {
    return b.radius >= 0 && b.radius <= 40 && b.borderWidth >= 0 && b.borderWidth <= 8 &&
           b.imageMargin >= 0 && b.imageMargin <= 64;
}

bool FontInRange(const SkinFont& f) {
    return f.points == 0 || (f.points >= 4 && f.points <= 72);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static SkinFolder folder;
    const std::string path = folder.Write(data, size);
    const std::string name = QFileInfo(QString::fromStdString(path)).fileName().toStdString();
    try {
        const std::shared_ptr<const Skin> skin = ReadSkinFile(path);
        FUZZ_CHECK(skin);
        FUZZ_CHECK(skin->format >= 1 && skin->format <= Skin::kFormat);
        FUZZ_CHECK(ButtonInRange(skin->button));
        FUZZ_CHECK(FontInRange(skin->button.font) && FontInRange(skin->label.font));
        FUZZ_CHECK(skin->window.background.isValid() && skin->label.text.isValid());
    } catch (const ComponentError& e) {
        FUZZ_CHECK(std::string(e.what()).find(name) != std::string::npos);
    }
    std::remove(path.c_str());
    return 0;
}
