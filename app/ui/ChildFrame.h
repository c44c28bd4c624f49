#pragma once

#include "common/ResourceIcon.h"
#include "platform/docview/Frame.h"

// The child frame of the job window, made by the job template.
class CChildFrame : public tw::docview::Frame
{
    Q_OBJECT

public:
    static constexpr int kWindowIcon = 126;

    explicit CChildFrame(QWidget* parent = nullptr) : Frame(parent)
    {
        setObjectName(QStringLiteral("CChildFrame"));
        setWindowIcon(ResourceIcon(QStringLiteral("tidewhirl"), kWindowIcon));
    }
};
