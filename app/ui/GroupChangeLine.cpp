#include "app/ui/GroupChangeLine.h"

#include "app/ui/AppWords.h"
#include "platform/text/CheckedFormat.h"
#include "platform/text/Cp1252.h"
#include "platform/text/GroupChange.h"
#include "platform/ui/MessageService.h"

#include <QCoreApplication>
#include <QThread>

namespace {

constexpr int kWordGroupChanged = 780;

QString GroupChangeText(const tw::text::GroupChange& change)
{
    // The word's places are filled after it is decoded, so that the path
    // and the group names keep characters Windows-1252 has not.
    const QByteArray text = tw::text::formatChecked(AppWordBytes(kWordGroupChanged), {"%1", "%2", "%3"});
    return tw::text::decodeCp1252(text).arg(change.path, QString::fromLocal8Bit(tw::text::GroupName(change.oldGroup)),
                                            QString::fromLocal8Bit(tw::text::GroupName(change.newGroup)));
}

}

void ShowGroupChanges()
{
    tw::text::SetGroupChangeNotice([](const tw::text::GroupChange& change) {
        const auto show = [text = GroupChangeText(change)] {
            tw::ui::messageService().showMessage(AppProductName(), text, tw::ui::MessageButtons::Ok,
                                                 tw::ui::MessageIcon::Information);
        };
        // A box belongs to the user-interface thread. There it waits for the
        // event loop, where one runs: the save that changed the group is
        // over by then, and the window that says a file is being saved
        // gone, not left on screen behind the box. Without one (an
        // unattended run) the line is written at once.
        QCoreApplication* application = QCoreApplication::instance();
        const bool ownThread = !application || QThread::currentThread() == application->thread();
        if (ownThread && (!application || QThread::currentThread()->loopLevel() == 0))
            show();
        else
            QMetaObject::invokeMethod(application, show, Qt::QueuedConnection);
    });
}
