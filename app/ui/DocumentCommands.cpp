#include "app/ui/DocumentCommands.h"

#include "app/ui/MainFrame.h"
#include "document/ui/BellvaneDoc.h"
#include "platform/commands/MdiCommandTargets.h"

#include <QPointer>

CDocumentCommands::CDocumentCommands(CMainFrame& mainFrame) : m_mainFrame(mainFrame)
{
    onCommand(kCommandClose, [] {
        QPointer<CBellvaneDoc> document = GetCurrentDocument();
        if (document && document->SaveModified() && document)
            document->OnCloseDocument();
    });
    onCommand(kCommandSave, [] { GetCurrentDocument()->DoFileSave(); });
    onCommand(kCommandSaveAs, [] { GetCurrentDocument()->DoSave(QString()); });
}

bool CDocumentCommands::handleCommand(int id)
{
    if (!GetCurrentDocument())
        return false;
    if (CommandTarget::handleCommand(id))
        return true;
    return GetCurrentDocument()->OnCommand(id);
}

bool CDocumentCommands::updateCommand(tw::commands::CommandState& state)
{
    if (!GetCurrentDocument())
        return false;
    return CommandTarget::updateCommand(state) || CBellvaneDoc::GetCommands().contains(state.id());
}

tw::commands::ActiveTargets ActiveCommandTargets(const QMdiArea& area, CDocumentCommands& documentCommands)
{
    tw::commands::ActiveTargets targets = tw::commands::activeTargetsOf(area);
    targets.document = GetCurrentDocument() ? &documentCommands : nullptr;
    return targets;
}
