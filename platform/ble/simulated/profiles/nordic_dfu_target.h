#pragma once

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <optional>

namespace korvane {

// Misbehaviour scripted for a simulated Secure DFU bootloader.
struct NordicDfuTargetScript {
    // the link drops once when this many firmware bytes of the current image have arrived
    std::optional<qint64> dropLinkAtFirmwareOffset;
    // the link drops once when this many bytes of the init packet have arrived
    std::optional<qint64> dropLinkAtInitOffset;
    // the link drops once right after an Execute took effect, before its response goes out: of
    // the init packet (object type 1) or of the firmware object ending at `firmwareOffset` (2)
    struct DropAfterExecute {
        std::uint8_t objectType = 2;
        qint64 firmwareOffset = 0;
    };
    std::optional<DropAfterExecute> dropLinkAfterExecute;
    // the byte at this firmware offset arrives corrupted, `corruptTimes` times
    std::optional<qint64> corruptFirmwareOffset;
    int corruptTimes = 1;
    // one request answered with an error: its opcode (and object type for Select, Create and
    // Execute of that type; none for any), the result code and the extended error code
    struct ErrorAnswer {
        std::uint8_t opcode = 0;
        std::optional<std::uint8_t> objectType;
        std::uint8_t result = 0x0B;
        std::uint8_t extendedError = 0;
    };
    std::optional<ErrorAnswer> errorAnswer;
};

// The Secure DFU bootloader of a simulated device, without any radio: control point requests
// and packets go in, notifications come out. It keeps every image it activated.
//
// Like the strictest real bootloaders it keeps what it received across lost links (Select
// reports the offset and CRC of each object type), drops the firmware progress when a new init
// packet is created, and refuses an Execute with nothing new to execute ("operation not
// permitted"): of an init packet already executed, or of a firmware object already executed.
// Abort drops the update in progress and restarts the device: into its application when that is
// still valid (the application it jumped from; not after a system part without application was
// activated, nor when it waited in its bootloader from the start), else into the bootloader.
class NordicDfuTarget {
public:
    struct ReceivedImage {
        QByteArray initPacket;
        QByteArray firmware;
    };
    // What the bootloader answers to one write.
    struct Reaction {
        QList<QByteArray> notifications;
        bool dropLink = false;
        // the last image was activated: the bootloader restarts
        bool restart = false;
    };

    explicit NordicDfuTarget(std::uint32_t maxDataObjectSize = 4096, std::uint32_t maxCommandObjectSize = 512);

    NordicDfuTargetScript& script() { return m_script; }
    bool inBootloader() const { return m_inBootloader; }
    // `applicationValid`: the device jumped from a working application (false: it has none to
    // return to)
    void enterBootloader(bool applicationValid = true)
    {
        m_inBootloader = true;
        m_applicationValid = applicationValid;
    }

    Reaction controlPoint(const QByteArray& request);
    Reaction packet(const QByteArray& bytes);

    // images activated so far, in order
    const QList<ReceivedImage>& receivedImages() const { return m_received; }
    // firmware bytes of the image in progress (executed objects and the current object)
    QByteArray firmwareInProgress() const { return m_committed + m_current; }
    // Calculate Checksum requests received so far
    int checksumRequests() const { return m_checksumRequests; }

    // The firmware size an init packet declares (softdevice + bootloader + application sizes),
    // none when the init packet cannot be read.
    static std::optional<qint64> declaredFirmwareSize(const QByteArray& initPacket);
    struct DeclaredSizes {
        qint64 softdevice = 0;
        qint64 bootloader = 0;
        qint64 application = 0;
    };
    static std::optional<DeclaredSizes> declaredSizes(const QByteArray& initPacket);

private:
    QByteArray response(std::uint8_t opcode, std::uint8_t result, const QByteArray& payload = {}) const;
    QByteArray checksumPayload() const;
    std::optional<QByteArray> scriptedError(std::uint8_t opcode, std::optional<std::uint8_t> objectType);
    void resetImage();
    // whether the scripted drop after an Execute is due now (it is then used up)
    bool dropsAfterExecute(std::uint8_t objectType, qint64 firmwareOffset);

    NordicDfuTargetScript m_script;
    std::uint32_t m_maxData;
    std::uint32_t m_maxCommand;
    bool m_inBootloader = false;
    bool m_applicationValid = true;
    std::uint16_t m_prn = 0;
    int m_packetsSinceReceipt = 0;
    std::uint8_t m_objectType = 0; // the object packets go to (1 command, 2 data)

    QByteArray m_command;
    std::uint32_t m_commandSize = 0;
    bool m_commandValid = false;
    // the init packet received has been executed; nothing new arrived since
    bool m_commandExecuted = false;
    std::optional<qint64> m_imageSize;
    bool m_imageHasApplication = false;

    QByteArray m_committed;
    QByteArray m_current;
    std::uint32_t m_currentSize = 0;
    bool m_currentExecuted = true;

    QList<ReceivedImage> m_received;
    int m_checksumRequests = 0;
};

} // namespace korvane
