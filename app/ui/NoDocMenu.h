#pragma once

#include "app/ui/RuntimeMenuBar.h"

// The menu bar while no job is open: File, View, Tools and Help.
class CNoDocMenu : public CRuntimeMenuBar
{
public:
    explicit CNoDocMenu(tw::commands::CommandTable& commands);
};
