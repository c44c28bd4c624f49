#pragma once

#include "common/HelpTopic.h"

#include <QColor>
#include <QTextCharFormat>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QTabBar;
class QTextEdit;
class QToolButton;

// The help pane at the right edge of the main window: one help topic in the
// user's language, a contents list of its titles, a full-text search with
// its results list, and a width that can be dragged at its left edge or
// toggled between normal and about double. Its buttons ask the frame to act
// by command id.
class CHelpBar : public QWidget
{
    Q_OBJECT

public:
    // Command ids of the bar's buttons, sent to the frame.
    static constexpr int kCloseCommand = 1319;
    static constexpr int kWidthCommand = 1320;
    static constexpr int kSearchCommand = 1323;
    // Control ids of the search box and the tabs, which have tooltips too.
    static constexpr int kSearchBoxControl = 257;
    static constexpr int kTabsControl = 1315;
    // Width of the bar without extra width, in pixels.
    static constexpr int kTemplateWidth = 260;
    // A press this close to the left edge starts a width drag.
    static constexpr int kSplitterZone = 15;

    // The lists' and the text pane's background.
    static const QColor kPaneColour;

    CHelpBar(QWidget* frame, const QString& title, const QString& topic, const QString& contentsTab,
             const QString& resultsTab, const QString& searchLabel, const QString& initialResults,
             const QString& noResults);

    // Loads the topic in the language "default.lan" selects, falling back to
    // English; the current folder is searched first, then the program's.
    void LoadTopic(const QString& topic);
    // Searches for the search box's text and lists the hits.
    void Search();
    // Switches between normal and wide; returns whether it is now wide.
    bool ToggleWidth();

    bool IsWide() const { return m_wide; }
    int ExtraWidth() const { return m_extraWidth; }
    QSize sizeHint() const override;

    // Shows the list's row as a double click does: highlights its range in
    // the text and scrolls there.
    void ShowEntry(QListWidget* list, int row);

    // For the frame and for tests.
    QListWidget* ContentsList() const { return m_contents; }
    QListWidget* ResultsList() const { return m_results; }
    QTextEdit* TextPane() const { return m_textPane; }
    QLineEdit* SearchBox() const { return m_searchBox; }
    QTabBar* Tabs() const { return m_tabs; }
    // The control of a button's command id or of kSearchBoxControl or
    // kTabsControl; null for any other id.
    QWidget* Control(int id) const;
    // The highlighted range of the text; (-1, -1) when none.
    QPair<int, int> Highlight() const { return {m_highlightStart, m_highlightEnd}; }
    const CHelpTopic& Topic() const { return m_topic; }

signals:
    // A button was pressed: kCloseCommand, kWidthCommand or kSearchCommand.
    void commandRequested(int id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void buildControls(const QString& contentsTab, const QString& resultsTab, const QString& searchLabel);
    void showTab(int tab);
    void fillPane();
    void removeHighlight();
    void setExtraWidth(int extra);
    QTextCharFormat formatOf(CHelpTopic::Style style) const;

    QString m_title;
    QString m_noResults;
    CHelpTopic m_topic;
    QTabBar* m_tabs = nullptr;
    QListWidget* m_contents = nullptr;
    QListWidget* m_results = nullptr;
    QTextEdit* m_textPane = nullptr;
    QLineEdit* m_searchBox = nullptr;
    QLabel* m_searchLabel = nullptr;
    QToolButton* m_widthButton = nullptr;
    QToolButton* m_closeButton = nullptr;
    QToolButton* m_searchButton = nullptr;
    bool m_holdsResults = false;
    int m_searchLength = 0;
    int m_extraWidth = 0;
    int m_keptExtraWidth = 0;
    bool m_wide = false;
    bool m_dragging = false;
    int m_dragX = 0;
    int m_highlightStart = -1;
    int m_highlightEnd = -1;
    QTextCharFormat m_savedFormat;
    // The pane's own character height in twentieths of a point, the base of
    // every style's height.
    int m_baseHeight = 200;
};
