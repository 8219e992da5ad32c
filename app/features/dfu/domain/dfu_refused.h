#pragma once

#include "app/features/dfu/domain/argument_error.h"
#include "app/features/dfu/domain/dfu_progress.h"
#include "app/features/dfu/domain/gbl_image.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace korvane {

// An update refused before anything was sent to the device: why (the page words the reason in
// the user's language), for an image the loader would refuse what is wrong with it, the refusal
// in English for logs and the command line (text(), what()), and, where the screens show a
// message of their own, that message (message(); else message() is the English text).
class DfuRefused : public ArgumentError {
public:
    DfuRefused(DfuFailureReason reason, QString text, std::optional<GblFault> fault = std::nullopt,
        std::optional<QString> shownMessage = std::nullopt)
        : ArgumentError(shownMessage.value_or(text))
        , m_reason(reason)
        , m_fault(fault)
        , m_shownMessage(std::move(shownMessage))
        , m_text(std::move(text))
        , m_what(m_text.toUtf8())
    {
    }

    DfuFailureReason reason() const { return m_reason; }
    const std::optional<GblFault>& fault() const { return m_fault; }
    // the message the screens show beside the reason, if any
    const std::optional<QString>& shownMessage() const { return m_shownMessage; }
    const QString& text() const { return m_text; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    DfuFailureReason m_reason;
    std::optional<GblFault> m_fault;
    std::optional<QString> m_shownMessage;
    QString m_text;
    QByteArray m_what;
};

} // namespace korvane
