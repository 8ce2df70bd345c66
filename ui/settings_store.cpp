#include "settings_store.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef _WIN32
#include <QSettings>
#else
#include <QStandardPaths>

#include "lomarek/byte_source.h"
#include "lomarek/replace_file.h"
#include "lomarek/stream_io.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace lomarek {
namespace {

const QString kMethodKey = QStringLiteral("InterpolationMethod");
const QString kPathKey = QStringLiteral("DepthAgeFile");

} // namespace

#ifdef _WIN32

// The registry neither blocks nor holds devices; QSettings serves as it is.
StoredSettings ReadStoredSettings()
{
    QSettings settings(QStringLiteral("Tessavine"), QStringLiteral("Lomarek"));
    StoredSettings stored;
    for (auto [key, value] : {std::pair{kMethodKey, &stored.method}, std::pair{kPathKey, &stored.path}}) {
        const QVariant read = settings.value(QStringLiteral("Settings/") + key);
        if (read.isValid())
            *value = read.typeId() == QMetaType::QStringList ? read.toStringList().join(QStringLiteral(", "))
                                                             : read.toString();
    }
    return stored;
}

void WriteStoredSettings(const QString& method, const QString& path)
{
    QSettings settings(QStringLiteral("Tessavine"), QStringLiteral("Lomarek"));
    settings.setValue(QStringLiteral("Settings/") + kMethodKey, method);
    settings.setValue(QStringLiteral("Settings/") + kPathKey, path);
}

#else

namespace {

// A settings file larger than this is not one that this program wrote.
constexpr qsizetype kMaxSettingsBytes = 16 << 20;

// The whole content of a regular file, read without ever waiting: FIFOs and
// devices are refused before they are opened, and a read that would block
// fails.
bool ReadRegularFile(const QByteArray& path, QByteArray& content)
{
    const OpenedFile opened = OpenRegularFile(path.toStdString());
    if (opened.status != OpenStatus::Opened)
        return false;
    content.clear();
    char block[4096];
    for (;;) {
        const std::ptrdiff_t count = opened.source->Read(block, sizeof block);
        if (count <= 0)
            return count == 0;
        content.append(block, static_cast<qsizetype>(count));
        if (content.size() > kMaxSettingsBytes)
            return false;
    }
}

// One line of the file: its text without the line end, and the line end.
struct Line {
    QByteArray text;
    QByteArray end;
};

std::vector<Line> SplitLines(const QByteArray& content)
{
    std::vector<Line> lines;
    qsizetype start = 0;
    while (start < content.size()) {
        qsizetype stop = start;
        while (stop < content.size() && content[stop] != '\n' && content[stop] != '\r')
            ++stop;
        qsizetype next = stop;
        if (next < content.size() && content[next] == '\r')
            ++next;
        if (next < content.size() && content[next] == '\n' && (next == stop || content[stop] == '\r'))
            ++next;
        lines.push_back({content.mid(start, stop - start), content.mid(stop, next - stop)});
        start = next;
    }
    return lines;
}

// The name of a section header line ("[Settings]"), or nothing.
std::optional<QByteArray> SectionOf(const QByteArray& line)
{
    const QByteArray trimmed = line.trimmed();
    if (!trimmed.startsWith('[') || !trimmed.endsWith(']'))
        return std::nullopt;
    return trimmed.mid(1, trimmed.size() - 2).trimmed();
}

// The text after '=' up to a comment, for the key line of one of our keys.
std::optional<QByteArray> ValueOf(const QByteArray& line, const QString& key)
{
    const qsizetype equals = line.indexOf('=');
    if (equals < 0 || line.left(equals).trimmed() != key.toLatin1())
        return std::nullopt;
    const QByteArray rest = line.mid(equals + 1);
    bool quoted = false;
    for (qsizetype k = 0; k < rest.size(); ++k) {
        if (rest[k] == '\\')
            ++k;
        else if (rest[k] == '"')
            quoted = !quoted;
        else if (rest[k] == ';' && !quoted)
            return rest.left(k);
    }
    return rest;
}

int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// The text of a value as written, with QSettings' quotes and escapes undone.
// Unquoted commas stay part of the text: QSettings would read them as a list
// and lose the value.
std::optional<QString> Unescaped(const QByteArray& raw)
{
    const QString value = QString::fromUtf8(raw.trimmed());
    QString text;
    for (qsizetype k = 0; k < value.size(); ++k) {
        const QChar c = value[k];
        if (c == u'"')
            continue;
        if (c != u'\\' || k + 1 == value.size()) {
            text += c;
            continue;
        }
        const QChar e = value[++k];
        switch (e.unicode()) {
        case 'a': text += u'\a'; break;
        case 'b': text += u'\b'; break;
        case 'f': text += u'\f'; break;
        case 'n': text += u'\n'; break;
        case 'r': text += u'\r'; break;
        case 't': text += u'\t'; break;
        case 'v': text += u'\v'; break;
        case 'x': {
            char16_t code = 0;
            int digits = 0;
            while (digits < 4 && k + 1 < value.size() && HexDigit(value[k + 1]) >= 0) {
                code = static_cast<char16_t>(code * 16 + HexDigit(value[++k]));
                ++digits;
            }
            text += QChar(code);
            break;
        }
        default:
            if (e >= u'0' && e <= u'7') {
                char16_t code = static_cast<char16_t>(e.unicode() - '0');
                for (int digits = 1; digits < 3 && k + 1 < value.size() && value[k + 1] >= u'0' && value[k + 1] <= u'7'; ++digits)
                    code = static_cast<char16_t>(code * 8 + (value[++k].unicode() - '0'));
                text += QChar(code);
            } else {
                text += e;
            }
        }
    }
    if (text == QLatin1String("@Invalid()"))
        return std::nullopt;
    if (text.startsWith(QLatin1String("@@")))
        return text.mid(1);
    if (text.startsWith(QLatin1String("@ByteArray(")) && text.endsWith(u')'))
        return text.mid(11, text.size() - 12);
    return text;
}

// A value as QSettings writes a string, so that it reads it back unchanged.
QByteArray Escaped(const QString& value)
{
    const QString text = value.startsWith(u'@') ? QStringLiteral("@") + value : value;
    QByteArray out;
    QString plain; // kept whole until an escape, so that surrogate pairs stay together
    bool quotes = false;
    bool hexBefore = false;
    const auto escape = [&](const QByteArray& escaped) {
        out += plain.toUtf8() + escaped;
        plain.clear();
    };
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (hexBefore && HexDigit(c) >= 0) {
            escape("\\x" + QByteArray::number(u, 16));
            continue;
        }
        hexBefore = false;
        switch (u) {
        case '\a': escape("\\a"); break;
        case '\b': escape("\\b"); break;
        case '\f': escape("\\f"); break;
        case '\n': escape("\\n"); break;
        case '\r': escape("\\r"); break;
        case '\t': escape("\\t"); break;
        case '\v': escape("\\v"); break;
        case '"': escape("\\\""); break;
        case '\\': escape("\\\\"); break;
        default:
            if (u <= 0x1F || u == 0x7F) {
                escape("\\x" + QByteArray::number(u, 16));
                hexBefore = true;
            } else {
                quotes = quotes || u == ';' || u == ',' || u == '=';
                plain += c;
            }
        }
    }
    escape(QByteArray());
    if (quotes || out.startsWith(' ') || out.endsWith(' '))
        out = '"' + out + '"';
    return out;
}

// A UTF-8 byte-order mark, which QSettings skips at the start of the file.
const QByteArray kByteOrderMark = QByteArrayLiteral("\xEF\xBB\xBF");

// The file with both keys set in the "Settings" group: the first line of
// each key is replaced, later ones are dropped, missing ones are added after
// the last line of the first such group, and every other line is kept.
QByteArray Updated(const QByteArray& fileContent, const QString& method, const QString& path)
{
    // A byte-order mark stays where it is, outside the first line.
    const bool marked = fileContent.startsWith(kByteOrderMark);
    const QByteArray content = marked ? fileContent.mid(kByteOrderMark.size()) : fileContent;
    const std::pair<QString, QByteArray> entries[] = {
        {kPathKey, kPathKey.toLatin1() + '=' + Escaped(path)},
        {kMethodKey, kMethodKey.toLatin1() + '=' + Escaped(method)},
    };
    bool written[2] = {false, false};
    std::optional<std::size_t> insertAt;
    bool inGroup = false;
    bool inFirstGroup = false;
    std::vector<Line> kept;
    for (Line& line : SplitLines(content)) {
        if (const auto section = SectionOf(line.text)) {
            inGroup = *section == "Settings";
            inFirstGroup = inGroup && !insertAt;
            kept.push_back(std::move(line));
            if (inFirstGroup)
                insertAt = kept.size();
            continue;
        }
        bool drop = false;
        for (int k = 0; inGroup && k < 2; ++k) {
            if (ValueOf(line.text, entries[k].first)) {
                drop = written[k];
                line.text = entries[k].second;
                written[k] = true;
            }
        }
        if (drop)
            continue;
        const bool blank = line.text.trimmed().isEmpty();
        kept.push_back(std::move(line));
        if (inFirstGroup && !blank)
            insertAt = kept.size();
    }
    if (!insertAt) {
        if (!kept.empty()) {
            if (kept.back().end.isEmpty())
                kept.back().end = "\n";
            kept.push_back({QByteArray(), "\n"});
        }
        kept.push_back({"[Settings]", "\n"});
        insertAt = kept.size();
    }
    std::vector<Line> missing;
    for (int k = 0; k < 2; ++k) {
        if (!written[k])
            missing.push_back({entries[k].second, "\n"});
    }
    if (!missing.empty() && kept[*insertAt - 1].end.isEmpty())
        kept[*insertAt - 1].end = "\n";
    kept.insert(kept.begin() + static_cast<std::ptrdiff_t>(*insertAt), missing.begin(), missing.end());
    QByteArray out = marked ? kByteOrderMark : QByteArray();
    for (const Line& line : kept)
        out += line.text + line.end;
    return out;
}

// Writes a new content over an existing regular file: beside it and renamed
// over it when its folder allows, otherwise in place.
void Replace(const QByteArray& target, const QByteArray& content)
{
    const std::string_view bytes(content.constData(), static_cast<std::size_t>(content.size()));
    if (ReplaceFile(target.toStdString(), bytes).status != ReplaceResult::Status::NoTemporaryFile)
        return;
    const int direct = ::open(target.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
    if (direct < 0)
        return;
    struct stat now {};
    if (::fstat(direct, &now) == 0 && S_ISREG(now.st_mode) && ::ftruncate(direct, 0) == 0)
        DescriptorOutput(direct).Write(bytes);
    ::close(direct);
}

// Where QSettings keeps the INI file of "Tessavine"/"Lomarek".
QString SettingsFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Tessavine/Lomarek.conf");
}

} // namespace

StoredSettings ReadStoredSettings()
{
    StoredSettings stored;
    QByteArray content;
    if (!ReadRegularFile(QFile::encodeName(SettingsFilePath()), content))
        return stored;
    if (content.startsWith(kByteOrderMark))
        content.remove(0, kByteOrderMark.size());
    bool inGroup = false;
    for (const Line& line : SplitLines(content)) {
        if (const auto section = SectionOf(line.text)) {
            inGroup = *section == "Settings";
            continue;
        }
        if (!inGroup)
            continue;
        for (auto [key, value] : {std::pair{kMethodKey, &stored.method}, std::pair{kPathKey, &stored.path}}) {
            // As for QSettings, the last line of a key counts.
            if (const auto raw = ValueOf(line.text, key))
                *value = Unescaped(*raw);
        }
    }
    return stored;
}

void WriteStoredSettings(const QString& method, const QString& path)
{
    const QString name = SettingsFilePath();
    const QByteArray file = QFile::encodeName(name);
    struct stat info {};
    if (::lstat(file.constData(), &info) != 0) {
        if (errno != ENOENT || !QDir().mkpath(QFileInfo(name).absolutePath()))
            return;
        // O_EXCL: a link or anything else that appeared meanwhile is left alone.
        const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
        if (fd < 0)
            return;
        const QByteArray content = Updated(QByteArray(), method, path);
        const bool ok = DescriptorOutput(fd).Write(std::string_view(content.constData(), static_cast<std::size_t>(content.size())));
        if (::close(fd) != 0 || !ok)
            ::unlink(file.constData());
        return;
    }
    // A link is written through to the regular file that it names.
    QByteArray target = file;
    if (S_ISLNK(info.st_mode)) {
        char resolved[PATH_MAX];
        if (!::realpath(file.constData(), resolved))
            return;
        target = resolved;
    }
    QByteArray content;
    if (::stat(target.constData(), &info) != 0 || !S_ISREG(info.st_mode) || !ReadRegularFile(target, content))
        return;
    Replace(target, Updated(content, method, path));
}

#endif

} // namespace lomarek
