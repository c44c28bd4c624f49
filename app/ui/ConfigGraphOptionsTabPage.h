#pragma once

#include "app/ui/OptionsPage.h"
#include "common/GraphStyle.h"

class QListWidget;

// The Options sheet's tab of the four chart switches and the graph type
// that correlation windows open with.
class CConfigGraphOptionsTabPage : public COptionsPage
{
    Q_OBJECT

public:
    static constexpr int kDialogId = 362;
    static constexpr int kFlagList = 1317;
    static constexpr int kStyleList = 1395;

    explicit CConfigGraphOptionsTabPage(QWidget* parent);

    bool Validate() override;
    void OnOK() override;

private:
    GraphFlags m_flags;
    // The chosen graph style; the stored one while nothing is selected.
    qint32 m_graphStyle;
    QListWidget* m_flagList;
    QListWidget* m_styleList;
};
