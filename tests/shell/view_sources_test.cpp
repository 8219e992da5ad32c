// The views' sources keep to the shell's convention that colours come from the theme (so that the
// dark theme and the theme switch reach them).

#include <QColor>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

struct SourceLine {
    QString file;
    int number = 0;
    QString code; // the line without its comment
    QStringList stringLiterals; // the contents of its "…" literals
};

// The line's code up to a `//` comment outside a string, and its string literals.
SourceLine scan(const QString& file, int number, const QString& line)
{
    SourceLine result{file, number, {}, {}};
    bool inString = false;
    QString literal;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (inString) {
            // A backslash takes the next character into the literal as it stands, so an escaped
            // quote does not end the string: "a\"b" gives a"b. Of the pair, only the backslash is
            // added to the code text.
            if (c == u'\\' && i + 1 < line.size()) {
                literal += line.at(++i);
            } else if (c == u'"') {
                inString = false;
                result.stringLiterals.append(literal);
            } else {
                literal += c;
            }
        } else if (c == u'"') {
            inString = true;
            literal.clear();
        } else if (c == u'/' && i + 1 < line.size() && line.at(i + 1) == u'/') {
            break;
        }
        result.code += c;
    }
    return result;
}

std::vector<SourceLine> viewSourceLines()
{
    std::vector<SourceLine> lines;
    const QString root = QStringLiteral(KORVANE_SOURCE_DIR "/app");
    QDirIterator files(root, {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        // EXPECT, because a fatal ASSERT needs a function that returns void. A file that does not
        // open is reported here and then adds one empty line.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << path.toStdString();
        const QStringList text = QString::fromUtf8(file.readAll()).split(u'\n');
        for (qsizetype i = 0; i < text.size(); ++i) {
            lines.push_back(scan(path.mid(root.size() + 1), int(i + 1), text.at(i)));
        }
    }
    return lines;
}

std::string where(const SourceLine& line)
{
    return (line.file + u':' + QString::number(line.number) + u' ' + line.code.trimmed()).toStdString();
}

} // namespace

TEST(ViewSources, ReadEveryColourFromTheTheme)
{
    const std::vector<SourceLine> lines = viewSourceLines();
    // With a wrong source folder the loop below would check nothing and the test would pass.
    ASSERT_FALSE(lines.empty());
    // Anchored at both ends, so the whole literal must be a colour: "#FFF" matches, "item #FFF"
    // does not.
    static const QRegularExpression hex(QStringLiteral("^#[0-9A-Fa-f]{3,8}$"));
    static const QRegularExpression word(QStringLiteral("^[A-Za-z]+$"));
    static const QRegularExpression madeColour(QStringLiteral("\\bQt\\.(rgba|hsla|hsva)\\s*\\("));
    for (const SourceLine& line : lines) {
        EXPECT_FALSE(madeColour.match(line.code).hasMatch()) << where(line);
        for (const QString& literal : line.stringLiterals) {
            // Both conditions are needed: "Cancel" is a word but no colour, and "red" is both. The
            // # forms, which isValidColorName also accepts, are left to the hex pattern.
            const bool colourName = word.match(literal).hasMatch() && QColor::isValidColorName(literal);
            EXPECT_FALSE(hex.match(literal).hasMatch() || colourName) << where(line);
        }
    }
}
