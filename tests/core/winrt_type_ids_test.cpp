// The interface identifiers the Windows share dialog is driven with match the signatures they
// come from (checked here, where no Windows is at hand).
#include "platform/share/winrt_type_ids.h"

#include <QCryptographicHash>
#include <QUuid>

#include <gtest/gtest.h>

namespace korvane::winrt {
namespace {

    QUuid uuidOf(const TypeId& id)
    {
        const auto* d = id.data4;
        return QUuid(id.data1, id.data2, id.data3, d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7]);
    }

    // a parameterised interface's identifier: the first 16 bytes of the SHA-1 of the namespace's
    // bytes and the signature, as a version 5 name-based UUID
    QUuid derivedFrom(const char* signature)
    {
        const QUuid space(QStringLiteral("{11f47ad5-7b73-42c0-abae-878b1e16adee}"));
        QByteArray bytes
            = QCryptographicHash::hash(space.toRfc4122() + QByteArray(signature), QCryptographicHash::Sha1);
        bytes.truncate(16);
        bytes[6] = char((quint8(bytes[6]) & 0x0f) | 0x50);
        bytes[8] = char((quint8(bytes[8]) & 0x3f) | 0x80);
        return QUuid::fromRfc4122(bytes);
    }

    TEST(WinRtTypeIds, EveryIdentifierMatchesItsSignature)
    {
        // the derivation itself, on an instance whose identifier the system headers give:
        // IAsyncOperation<Boolean>
        EXPECT_EQ(derivedFrom("pinterface({9fc2b0bb-e446-44e2-aa61-9cab8f636af2};b1)"),
            QUuid(QStringLiteral("{cdb5efb3-5788-509d-9be1-71ccb8a3362a}")));

        for (const TypeId* id : allTypeIds) {
            const QByteArray signature(id->signature);
            SCOPED_TRACE(signature.toStdString());
            if (signature.startsWith("pinterface(")) {
                EXPECT_EQ(uuidOf(*id), derivedFrom(id->signature));
            } else {
                EXPECT_EQ(uuidOf(*id), QUuid(QString::fromLatin1(signature)));
            }
        }
    }

} // namespace
} // namespace korvane::winrt
