/*
 * Checks the parser that turns env text into a map of names to values, and the object that loads
 * such a file. One text holds a line for each syntax rule and the whole map is compared, so a line
 * accepted by mistake fails the test just as a lost one does. Loading is tried with a real file in
 * a temporary directory and then with a missing one.
 */
#include "platform/env/env_file.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace korvane;

TEST(EnvFile, ParsesNamesValuesQuotesAndComments)
{
    const QHash<QString, QString> values = EnvFile::parse(QStringLiteral("# comment\n"
                                                                         "\n"
                                                                         "PLAIN=value\n"
                                                                         "  SPACED = some value  \n"
                                                                         "export EXPORTED=1\n"
                                                                         "DOUBLE=\"a # not a comment\"\n"
                                                                         "SINGLE='x=y'\n"
                                                                         "TRAILING=abc # comment\n"
                                                                         "EMPTY=\n"
                                                                         "not a line\n"
                                                                         "9BAD=x\n"
                                                                         "CRLF=v\r\n"
                                                                         "PLAIN=second\n"));
    // "not a line" has no equals sign and "9BAD" starts with a digit, so neither appears. PLAIN is
    // given twice and the later value wins. A hash inside quotes belongs to the value, while the
    // one after "abc" starts a comment.
    const QHash<QString, QString> expected{
        {QStringLiteral("PLAIN"), QStringLiteral("second")},
        {QStringLiteral("SPACED"), QStringLiteral("some value")},
        {QStringLiteral("EXPORTED"), QStringLiteral("1")},
        {QStringLiteral("DOUBLE"), QStringLiteral("a # not a comment")},
        {QStringLiteral("SINGLE"), QStringLiteral("x=y")},
        {QStringLiteral("TRAILING"), QStringLiteral("abc")},
        {QStringLiteral("EMPTY"), QString()},
        {QStringLiteral("CRLF"), QStringLiteral("v")},
    };
    EXPECT_EQ(values, expected);
}

TEST(EnvFile, MissingFileThrowsAndKeepsTheValues)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral(".env"));
    {
        // The block closes the file, which flushes the text to disk before load reads it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("KEY=1\n");
    }
    EnvFile env;
    env.load(path);
    EXPECT_EQ(env.value(QStringLiteral("KEY")), QStringLiteral("1"));
    EXPECT_THROW(env.load(dir.filePath(QStringLiteral("missing.env"))), EnvFileError);
    // A failed load must leave the earlier values in place instead of clearing them first.
    EXPECT_EQ(env.value(QStringLiteral("KEY")), QStringLiteral("1"));
    // the values never reach the process environment
    EXPECT_FALSE(qEnvironmentVariableIsSet("KEY"));
}
