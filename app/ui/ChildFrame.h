#pragma once

#include "platform/docview/Frame.h"

// The child frame of the job window, made by the job template.
class CChildFrame : public tw::docview::Frame
{
    Q_OBJECT

public:
    explicit CChildFrame(QWidget* parent = nullptr) : Frame(parent) { setObjectName(QStringLiteral("CChildFrame")); }
};
