#pragma once

#include "document/ChunkFile.h"

#include <memory>

class QWidget;

// The job file being written or read, with a small window saying so on the
// screen for as long as the object lives. Without a windowing application
// (an unattended run) it is only the chunk file.
class CSavingDataDlg : public CChunkFile
{
public:
    static constexpr int kWordLoading = 52;
    static constexpr int kWordSaving = 53;
    static constexpr int kTextId = 198;

    explicit CSavingDataDlg(bool writing);
    ~CSavingDataDlg() override;

    // Null without a windowing application, and once dismissed.
    QWidget* Window() const { return m_window.get(); }
    // Takes the window off the screen, before a message about the file is
    // shown in its place.
    void Dismiss();

private:
    std::unique_ptr<QWidget> m_window;
};
