/*
 * Plays the receiving side of a Bluetooth firmware update in memory. Control requests go to
 * controlPoint() and raw bytes to packet(); both return a Reaction whose notifications, link drop
 * and restart are left to the caller to carry out. An init packet must be created, filled and
 * executed first, because its declared sizes set the length at which the image counts as complete.
 * Data objects then follow the same create, fill and execute cycle, each executed one moving from
 * m_current to m_committed. Scripted faults in m_script are checked along the way and are used up
 * as they fire.
 */
#include "platform/ble/simulated/profiles/nordic_dfu_target.h"

#include <zlib.h>

namespace korvane {

namespace {

    // Opcodes, object types and result codes share one enum, so values repeat: 0x01 is kCreate,
    // kCommandObject and kSuccess alike, and the position of a byte decides its meaning.
    // kInitCommandInvalid is sent as an extra byte after the result kExtendedError.
    enum : std::uint8_t {
        kCreate = 0x01,
        kSetPrn = 0x02,
        kChecksum = 0x03,
        kExecute = 0x04,
        kSelect = 0x06,
        kAbort = 0x0C,
        kResponse = 0x60,
        kCommandObject = 0x01,
        kDataObject = 0x02,
        kSuccess = 0x01,
        kInvalidParameter = 0x03,
        kInsufficientResources = 0x04,
        kInvalidObject = 0x05,
        kUnsupportedType = 0x07,
        kNotPermitted = 0x08,
        kExtendedError = 0x0B,
        kInitCommandInvalid = 0x04,
    };

    // Little endian whatever the host's byte order: 4096 is appended as 00 10 00 00.
    void appendUint32(QByteArray& bytes, std::uint32_t value)
    {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.append(char((value >> shift) & 0xFF));
    }

    // Reads the four bytes from `at` on without a bounds check; the caller has to make sure they
    // exist, as the create request does by requiring 6 bytes before reading at 2.
    std::uint32_t readUint32(const QByteArray& bytes, qsizetype at)
    {
        std::uint32_t value = 0;
        for (int i = 3; i >= 0; --i)
            value = (value << 8) | std::uint8_t(bytes.at(at + i));
        return value;
    }

    // Feeding the first CRC into the second call gives the CRC of both parts joined, without
    // building the joined array. An empty second part leaves the value as it is.
    std::uint32_t crcOf(const QByteArray& first, const QByteArray& second = {})
    {
        uLong crc = ::crc32_z(0, reinterpret_cast<const Bytef*>(first.constData()), size_t(first.size()));
        return std::uint32_t(::crc32_z(crc, reinterpret_cast<const Bytef*>(second.constData()), size_t(second.size())));
    }

    // A minimal reader of the protocol-buffer wire format: varints and length-delimited fields.
    struct WireReader {
        // Held by reference, so the array must outlive the reader. Positions are absolute in this
        // array, which lets a range found by one reader be handed to another for the nested
        // message.
        const QByteArray& bytes;
        qsizetype at = 0;
        qsizetype end = 0;

        // Seven bits per byte, lowest group first, with the top bit set while more follow: AC 02
        // is 0x2C + (2 << 7) = 300. Gives nothing when the range ends inside a number or when ten
        // bytes all ask for more.
        std::optional<quint64> varint()
        {
            quint64 value = 0;
            for (int shift = 0; shift < 64 && at < end; shift += 7) {
                const auto byte = std::uint8_t(bytes.at(at++));
                value |= quint64(byte & 0x7F) << shift;
                if ((byte & 0x80) == 0)
                    return value;
            }
            return std::nullopt;
        }
        // Calls `field(number, wireType, value, start, length)` for each field; false on malformed input.
        template <typename F> bool fields(F field)
        {
            while (at < end) {
                const auto key = varint();
                if (!key)
                    return false;
                // The key packs the field number above three bits of wire type: 0x12 is field 2 of
                // type 2.
                const int number = int(*key >> 3);
                const int type = int(*key & 7);
                if (type == 0) {
                    const auto value = varint();
                    if (!value)
                        return false;
                    // For a varint the number is already consumed, so the start passed on lies
                    // behind it and the length is 0.
                    field(number, type, *value, at, 0);
                } else if (type == 2) {
                    const auto length = varint();
                    // Compared as unsigned against the bytes left, before the cast to a signed
                    // size, so a huge length cannot turn negative and move the reader backwards.
                    if (!length || *length > quint64(end - at))
                        return false;
                    field(number, type, 0, at, qsizetype(*length));
                    at += qsizetype(*length);
                } else if (type == 5) {
                    if (end - at < 4)
                        return false;
                    // Fixed-width fields, here and in the 8-byte case, are stepped over without
                    // calling `field`.
                    at += 4;
                } else if (type == 1) {
                    if (end - at < 8)
                        return false;
                    at += 8;
                } else {
                    return false;
                }
            }
            return true;
        }
    };

    // Finds the length-delimited field `number` inside [start, start + length).
    std::optional<std::pair<qsizetype, qsizetype>> subMessage(
        const QByteArray& bytes, qsizetype start, qsizetype length, int number)
    {
        WireReader reader{bytes, start, start + length};
        std::optional<std::pair<qsizetype, qsizetype>> found;
        // The first match wins, but the scan still runs to the end: malformed bytes after the
        // match make the whole result empty.
        const bool ok = reader.fields([&](int n, int type, quint64, qsizetype at, qsizetype len) {
            if (n == number && type == 2 && !found)
                found = std::make_pair(at, len);
        });
        return ok ? found : std::nullopt;
    }

} // namespace

NordicDfuTarget::NordicDfuTarget(std::uint32_t maxDataObjectSize, std::uint32_t maxCommandObjectSize)
    : m_maxData(maxDataObjectSize)
    , m_maxCommand(maxCommandObjectSize)
{
}

std::optional<qint64> NordicDfuTarget::declaredFirmwareSize(const QByteArray& initPacket)
{
    const auto sizes = declaredSizes(initPacket);
    if (!sizes)
        return std::nullopt;
    return sizes->softdevice + sizes->bootloader + sizes->application;
}

std::optional<NordicDfuTarget::DeclaredSizes> NordicDfuTarget::declaredSizes(const QByteArray& initPacket)
{
    // packet: command (1) or signed command (2) holding the command (1); command: init (2);
    // init: softdevice size (5), bootloader size (6), application size (7)
    std::optional<std::pair<qsizetype, qsizetype>> command = subMessage(initPacket, 0, initPacket.size(), 1);
    // The unsigned form is tried first. In the signed form the command sits one level deeper,
    // again as field 1.
    if (!command) {
        const auto signedCommand = subMessage(initPacket, 0, initPacket.size(), 2);
        if (signedCommand)
            command = subMessage(initPacket, signedCommand->first, signedCommand->second, 1);
    }
    if (!command)
        return std::nullopt;
    const auto init = subMessage(initPacket, command->first, command->second, 2);
    if (!init)
        return std::nullopt;
    WireReader reader{initPacket, init->first, init->first + init->second};
    DeclaredSizes sizes;
    // Fields of other wire types are ignored, and a repeated size overwrites the earlier one. For
    // example 38 80 20 is field 7 as a varint, an application size of 0x20 << 7 = 4096.
    const bool ok = reader.fields([&](int n, int type, quint64 value, qsizetype, qsizetype) {
        if (type != 0)
            return;
        if (n == 5)
            sizes.softdevice = qint64(value);
        if (n == 6)
            sizes.bootloader = qint64(value);
        if (n == 7)
            sizes.application = qint64(value);
    });
    // A total of zero is refused, since an image of no length would have no data object to
    // complete it.
    if (!ok || sizes.softdevice + sizes.bootloader + sizes.application <= 0)
        return std::nullopt;
    return sizes;
}

// Layout is 60, the opcode answered, the result, then the payload; a successful kSetPrn gives 60
// 02 01.
QByteArray NordicDfuTarget::response(std::uint8_t opcode, std::uint8_t result, const QByteArray& payload) const
{
    QByteArray bytes;
    bytes.append(char(kResponse)).append(char(opcode)).append(char(result));
    return bytes + payload;
}

// Offset, then CRC, of the object type selected last. For data both run from the start of the
// image, not of the object: 4096 committed bytes plus 100 in the open object report 4196.
QByteArray NordicDfuTarget::checksumPayload() const
{
    QByteArray payload;
    if (m_objectType == kCommandObject) {
        appendUint32(payload, std::uint32_t(m_command.size()));
        appendUint32(payload, crcOf(m_command));
    } else {
        appendUint32(payload, std::uint32_t(m_committed.size() + m_current.size()));
        appendUint32(payload, crcOf(m_committed, m_current));
    }
    return payload;
}

// Fires once and is then cleared. The object type narrows the match only when both the script and
// the request have one; without it the opcode alone decides.
std::optional<QByteArray> NordicDfuTarget::scriptedError(std::uint8_t opcode, std::optional<std::uint8_t> objectType)
{
    if (!m_script.errorAnswer)
        return std::nullopt;
    const auto answer = *m_script.errorAnswer;
    if (answer.opcode != opcode || (answer.objectType && objectType && *answer.objectType != *objectType)) {
        return std::nullopt;
    }
    m_script.errorAnswer.reset();
    QByteArray bytes = response(opcode, answer.result);
    if (answer.result == kExtendedError)
        bytes.append(char(answer.extendedError));
    return bytes;
}

// Fires once. For data objects the offset must equal the committed size exactly, so with objects
// of 4096 bytes 8192 matches and 5000 does not.
bool NordicDfuTarget::dropsAfterExecute(std::uint8_t objectType, qint64 firmwareOffset)
{
    const auto& drop = m_script.dropLinkAfterExecute;
    if (!drop || drop->objectType != objectType
        || (objectType == kDataObject && drop->firmwareOffset != firmwareOffset)) {
        return false;
    }
    m_script.dropLinkAfterExecute.reset();
    return true;
}

void NordicDfuTarget::resetImage()
{
    m_command.clear();
    m_commandSize = 0;
    m_commandValid = false;
    m_commandExecuted = false;
    m_imageSize.reset();
    m_committed.clear();
    m_current.clear();
    m_currentSize = 0;
    // True stands for "no open data object": execute is refused and data packets are ignored until
    // the next create. The selected object type, the receipt interval and the script survive the
    // reset.
    m_currentExecuted = true;
}

NordicDfuTarget::Reaction NordicDfuTarget::controlPoint(const QByteArray& request)
{
    Reaction reaction;
    if (request.isEmpty())
        return reaction;
    const auto opcode = std::uint8_t(request.at(0));
    // Select and create carry the type in their second byte; execute has none and acts on the
    // object type selected last.
    const std::optional<std::uint8_t> type = request.size() > 1 && (opcode == kSelect || opcode == kCreate)
        ? std::optional(std::uint8_t(request.at(1)))
        : (opcode == kExecute ? std::optional(m_objectType) : std::nullopt);
    // Checked ahead of the switch, so a request answered with a scripted error changes no transfer
    // state.
    if (auto error = scriptedError(opcode, type)) {
        reaction.notifications.append(*error);
        return reaction;
    }
    // The early exits below use the comma operator: the answer is queued first, then the reaction
    // is returned.
    auto answer = [&](std::uint8_t result, const QByteArray& payload = {}) {
        reaction.notifications.append(response(opcode, result, payload));
    };
    switch (opcode) {
    case kSetPrn:
        if (request.size() < 3)
            return answer(kInvalidParameter), reaction;
        // Low byte first: 0C 00 asks for a receipt after every 12 packets, and 0 turns receipts
        // off.
        m_prn = std::uint16_t(std::uint8_t(request.at(1)) | (std::uint8_t(request.at(2)) << 8));
        m_packetsSinceReceipt = 0;
        answer(kSuccess);
        break;
    case kSelect: {
        if (!type || (*type != kCommandObject && *type != kDataObject))
            return answer(kUnsupportedType), reaction;
        // Must precede checksumPayload(), which reports on the selected type. The payload is then
        // 12 bytes: maximum size, offset and CRC, from which a sender can resume.
        m_objectType = *type;
        QByteArray payload;
        appendUint32(payload, *type == kCommandObject ? m_maxCommand : m_maxData);
        payload += checksumPayload();
        answer(kSuccess, payload);
        break;
    }
    case kCreate: {
        if (!type || request.size() < 6)
            return answer(kInvalidParameter), reaction;
        const std::uint32_t size = readUint32(request, 2);
        if (*type == kCommandObject) {
            if (size == 0 || size > m_maxCommand)
                return answer(kInsufficientResources), reaction;
            // a new init packet starts a new image
            resetImage();
            // Set after resetImage(), which zeroes it. The size was checked before the reset, so a
            // refused create leaves the current image untouched.
            m_commandSize = size;
        } else if (*type == kDataObject) {
            // Data is accepted only once an init packet has been executed successfully, because
            // that is what sets m_imageSize.
            if (!m_commandValid)
                return answer(kNotPermitted), reaction;
            if (size == 0 || size > m_maxData) {
                return answer(kInvalidParameter), reaction;
            }
            // an object not yet executed is dropped and created again
            m_current.clear();
            m_currentSize = size;
            m_currentExecuted = false;
        } else {
            return answer(kUnsupportedType), reaction;
        }
        // Reached only when the create was accepted; a refused one leaves the earlier selection in
        // place.
        m_objectType = *type;
        m_packetsSinceReceipt = 0;
        answer(kSuccess);
        break;
    }
    case kChecksum:
        ++m_checksumRequests;
        answer(kSuccess, checksumPayload());
        break;
    case kExecute:
        if (m_objectType == kCommandObject) {
            // packet() cuts off surplus bytes, so equal sizes mean the init packet has arrived in
            // full.
            if (m_commandSize == 0 || qsizetype(m_commandSize) != m_command.size())
                return answer(kNotPermitted), reaction;
            // executed already: nothing new to execute
            if (m_commandExecuted)
                return answer(kNotPermitted), reaction;
            const auto sizes = declaredSizes(m_command);
            if (!sizes) {
                reaction.notifications.append(
                    response(opcode, kExtendedError) + QByteArray(1, char(kInitCommandInvalid)));
                return reaction;
            }
            m_imageSize = sizes->softdevice + sizes->bootloader + sizes->application;
            m_imageHasApplication = sizes->application > 0;
            m_commandValid = true;
            m_commandExecuted = true;
            // The state is already updated when the link drops and no response is sent. After
            // reconnecting, select reports the full init packet, while a second execute is
            // refused.
            if (dropsAfterExecute(kCommandObject, 0))
                return reaction.dropLink = true, reaction;
            answer(kSuccess);
        } else {
            // executed already (or never created): nothing new to execute
            if (m_currentExecuted)
                return answer(kNotPermitted), reaction;
            if (qsizetype(m_currentSize) != m_current.size())
                return answer(kNotPermitted), reaction;
            // Committed before the drop check, so the offset compared there includes this object.
            m_committed += m_current;
            m_current.clear();
            m_currentExecuted = true;
            if (dropsAfterExecute(kDataObject, m_committed.size())) {
                // the response is lost with the link; an image now complete is activated all the same
                reaction.dropLink = true;
            } else {
                answer(kSuccess);
            }
            // With a declared size of 10000 and objects of up to 4096 bytes, the committed size
            // goes 4096, 8192, 10000 and the third execute completes the image.
            if (m_imageSize && m_committed.size() >= *m_imageSize) {
                // Has to be recorded before resetImage() clears both parts.
                m_received.append({m_command, m_committed});
                // with a new application the device starts it; otherwise its bootloader restarts
                // (an application that ran on the old system part is not started on the new one)
                m_applicationValid = m_imageHasApplication;
                m_inBootloader = !m_imageHasApplication;
                resetImage();
                reaction.restart = true;
            }
        }
        break;
    case kAbort:
        // the update is dropped and the bootloader restarts: into the application when it still
        // has a valid one, else into itself
        resetImage();
        m_inBootloader = !m_applicationValid;
        answer(kSuccess);
        reaction.restart = true;
        break;
    default:
        answer(0x02); // opcode not supported
        break;
    }
    return reaction;
}

NordicDfuTarget::Reaction NordicDfuTarget::packet(const QByteArray& bytes)
{
    Reaction reaction;
    if (m_objectType == kCommandObject) {
        // Bytes beyond the declared size are dropped: with 95 of 100 present, a 20-byte packet
        // adds 5.
        m_command += bytes.left(qsizetype(m_commandSize) - m_command.size());
        if (m_script.dropLinkAtInitOffset && m_command.size() >= *m_script.dropLinkAtInitOffset) {
            // the link drops after this packet arrived
            m_script.dropLinkAtInitOffset.reset();
            reaction.dropLink = true;
            return reaction;
        }
    } else if (m_objectType == kDataObject && !m_currentExecuted) {
        QByteArray received = bytes.left(qsizetype(m_currentSize) - m_current.size());
        // Position of this packet's first byte within the whole image, the scale the scripted
        // offsets use.
        const qint64 start = m_committed.size() + m_current.size();
        // Alters the one byte at the scripted offset: for offset 4100 and a packet starting at
        // 4096 that is index 4. The offset stays set, so a resent object is corrupted again until
        // corruptTimes reaches 0.
        if (m_script.corruptFirmwareOffset && m_script.corruptTimes > 0 && *m_script.corruptFirmwareOffset >= start
            && *m_script.corruptFirmwareOffset < start + received.size()) {
            --m_script.corruptTimes;
            const qsizetype at = qsizetype(*m_script.corruptFirmwareOffset - start);
            // XOR with a nonzero value always changes the byte, so the CRC reported later differs
            // from the sender's.
            received[at] = char(received.at(at) ^ 0x5A);
        }
        if (m_script.dropLinkAtFirmwareOffset && start + received.size() >= *m_script.dropLinkAtFirmwareOffset) {
            // the link drops after this packet arrived
            m_script.dropLinkAtFirmwareOffset.reset();
            m_current += received;
            reaction.dropLink = true;
            return reaction;
        }
        m_current += received;
    } else {
        // Data without an open object is discarded silently and does not count towards a receipt.
        return reaction;
    }
    // The receipt has the form of an answer to kChecksum but does not raise m_checksumRequests. A
    // packet that drops the link returns earlier and gets no receipt.
    if (m_prn > 0 && ++m_packetsSinceReceipt >= m_prn) {
        m_packetsSinceReceipt = 0;
        reaction.notifications.append(response(kChecksum, kSuccess, checksumPayload()));
    }
    return reaction;
}

} // namespace korvane
