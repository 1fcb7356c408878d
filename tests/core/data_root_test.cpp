/*
 * Tests how DataRoot resolves folders under a data root and a program root, finding existing
 * folders and files whatever their letter case. It also checks how ensure reports a folder it
 * cannot create, and the SubscriberId rules for parsing, padding and conversion to Value.
 */
#include "core/data_root.h"
#include "core/subscriber_id.h"
#include "core/value.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarvo::core;

namespace {
// Creates an empty file; ASSERT_TRUE only leaves this helper on failure, so the calling test runs
// on.
void touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}
}  // namespace

// Until a folder exists, its path uses the one canonical spelling. Once a folder exists under
// another case, that spelling is returned, subfolders included. files matches the pattern
// regardless of case and skips other extensions, here giving a.STA then b.sta.
TEST(DataRoot, FoldersHaveOneSpellingAndExistingOnesAreFoundInAnyCase) {
    QTemporaryDir root, program;
    const DataRoot folders(root.path(), program.path());
    // Nothing there yet: the one spelling.
    EXPECT_EQ(folders.path(Folder::OtpImport), QDir(root.path()).filePath(QStringLiteral("OTP/IMPORT")));
    EXPECT_EQ(folders.path(Folder::Contracts), QDir(program.path()).filePath(QStringLiteral("Szerzodesek")));
    EXPECT_EQ(folders.subscriberFolder(123), QDir(root.path()).filePath(QStringLiteral("subs/000123")));

    // A folder made elsewhere as "otp/Import", files named in any case.
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("otp/Import")));
    EXPECT_EQ(folders.path(Folder::OtpImport), QDir(root.path()).filePath(QStringLiteral("otp/Import")));
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("BANK/kesz")));
    touch(QDir(root.path()).filePath(QStringLiteral("BANK/a.STA")));
    touch(QDir(root.path()).filePath(QStringLiteral("BANK/b.sta")));
    touch(QDir(root.path()).filePath(QStringLiteral("BANK/c.txt")));
    EXPECT_EQ(folders.path(Folder::Bank, QStringLiteral("Kesz")),
              QDir(root.path()).filePath(QStringLiteral("BANK/kesz")));
    const QStringList found = folders.files(Folder::Bank, {QStringLiteral("*.sta")});
    ASSERT_EQ(found.size(), 2);
    EXPECT_TRUE(found[0].endsWith(QStringLiteral("BANK/a.STA")));
    EXPECT_TRUE(found[1].endsWith(QStringLiteral("BANK/b.sta")));
}

// A missing folder is created and its path returned; a plain file at the folder's path makes
// ensure fail with a message naming that path.
TEST(DataRoot, EnsureMakesMissingFoldersAndNamesTheOneAFileBlocks) {
    QTemporaryDir root, program;
    const DataRoot folders(root.path(), program.path());
    const auto nav = folders.ensure(Folder::Nav);
    ASSERT_TRUE(nav.has_value());
    EXPECT_TRUE(QFileInfo(*nav).isDir());
    touch(QDir(root.path()).filePath(QStringLiteral("PDF_EXPORT")));
    const auto blocked = folders.ensure(Folder::PdfExport);
    ASSERT_FALSE(blocked.has_value());
    EXPECT_EQ(blocked.error().message,
              QStringLiteral("A mappa nem hozható létre: ") + QDir(root.path()).filePath(QStringLiteral("PDF_EXPORT")));
}

// fromText trims surrounding spaces but rejects empty, zero, negative, non-digit, inner-space and
// decimal text; padded gives six digits. A default id is invalid, prints empty and converts to a
// null Value.
TEST(SubscriberId, OnlyPlainPositiveNumbersAreIds) {
    EXPECT_EQ(SubscriberId::fromText(u" 123 ").value(), 123);
    EXPECT_EQ(SubscriberId::fromText(u" 123 ").padded(), QStringLiteral("000123"));
    for (const char16_t* bad : {u"", u"0", u"-5", u"12a", u"1 2", u"1.0"}) {
        EXPECT_FALSE(SubscriberId::fromText(bad).isValid()) << QString::fromUtf16(bad).toStdString();
    }
    EXPECT_EQ(SubscriberId(7).toString(), QStringLiteral("7"));
    EXPECT_EQ(SubscriberId().toString(), QString());
    EXPECT_EQ(Value(SubscriberId(7)), Value(7));
    EXPECT_TRUE(Value(SubscriberId()).isNull());
}
