#pragma once

#include "platform/ui/MessageService.h"

namespace tw::ui {

// Modal Qt boxes and file dialogs; a box has no owner window unless one is
// given.
class QtMessageService : public MessageService
{
public:
    int message(const Message& message, QWidget* owner) override;
    QString chooseFile(const FileRequest& request, QWidget* owner) override;
    QStringList chooseFiles(const FileRequest& request, QWidget* owner) override;
};

}
