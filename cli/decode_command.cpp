// korvane-cli decode: one manufacturer payload to its readings.
#include "cli/cli_command.h"
#include "cli/device_session.h"

#include "app/features/device/data/decoder/bytes_protocol_decoder.h"
#include "app/features/device/domain/entities/sensor_data.h"

#include <QRegularExpression>

namespace korvane::cli {

namespace {

    // "65535", "0xFFFF" → the company identifier; none when not a 16-bit number
    std::optional<std::uint16_t> parseCompany(const QString& text)
    {
        // Only a leading "0x", in either case, selects base 16: "0x10" gives 16, "10" gives 10,
        // and "FF" without the prefix is refused.
        bool ok = false;
        const uint value = text.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive) ? text.mid(2).toUInt(&ok, 16)
                                                                                      : text.toUInt(&ok, 10);
        // The range is checked on the wider type before the cast, because 65536 cut to 16 bits
        // would become 0.
        if (!ok || value > 0xFFFF) {
            return std::nullopt;
        }
        return std::uint16_t(value);
    }

    // hexadecimal digits, optionally separated by spaces, colons or hyphens; none when malformed
    std::optional<QByteArray> parsePayload(QString text)
    {
        // Separators go first, so a "0x" that follows a blank is still found at the start. "01
        // 0a:ff" becomes "010aff", which is three bytes.
        text.remove(QRegularExpression(QStringLiteral("[\\s:-]")));
        if (text.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive)) {
            text = text.mid(2);
        }
        // fromHex() skips characters that are not hexadecimal digits without reporting them, so
        // the whole text is checked first. Digits must come in pairs: "abc" is refused, while an
        // empty text matches and gives an empty payload.
        static const QRegularExpression hexDigits(QStringLiteral("^(?:[0-9A-Fa-f]{2})*$"));
        if (!hexDigits.match(text).hasMatch()) {
            return std::nullopt;
        }
        return QByteArray::fromHex(text.toLatin1());
    }

    QCoro::Task<int> runDecode(QStringList arguments)
    {
        // decoding needs no radio; the common radio options are accepted and ignored
        takeRadioArguments(arguments);
        const QString companyText = takeOption(arguments, QStringLiteral("--company"));
        const QString hexText = takeOption(arguments, QStringLiteral("--hex"));
        // The known options have been taken out by now, so whatever is left is something this
        // command does not take.
        if (!arguments.isEmpty()) {
            throw UsageMistake(QStringLiteral("Unexpected argument %1").arg(arguments.first()));
        }
        // A null text means that the option was absent, which gets a different message from a
        // value that cannot be parsed.
        if (companyText.isNull() || hexText.isNull()) {
            throw UsageMistake(QStringLiteral("--company N and --hex PAYLOAD are both required."));
        }
        const auto company = parseCompany(companyText);
        if (!company) {
            throw UsageMistake(
                QStringLiteral("--company must be a number from 0 to 65535 (or 0x0000 to 0xFFFF), not \"%1\"")
                    .arg(companyText));
        }
        const auto payload = parsePayload(hexText);
        if (!payload) {
            throw UsageMistake(QStringLiteral("--hex must be pairs of hexadecimal digits, not \"%1\"").arg(hexText));
        }
        const FieldMap fields = BytesProtocolDecoder(protocolConfigForCompany(*company)).decode(*payload);
        out() << fieldMapToJsonText(fields) << "\n";
        co_return 0;
    }

} // namespace

// The members are filled by position, so the order must stay that of CliCommand: name, usage,
// summary, run.
CliCommand decodeCommand()
{
    return {QStringLiteral("decode"), QStringLiteral("decode --company N --hex PAYLOAD"),
        QStringLiteral("Decodes one manufacturer-data payload (the bytes after the company identifier) and prints "
                       "its readings as one JSON object; lifetime in microseconds."),
        runDecode};
}

} // namespace korvane::cli
