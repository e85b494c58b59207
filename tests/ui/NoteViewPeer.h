#pragma once

#include "ui/NoteView.h"

namespace orvek
{

/** What the tests reach inside the NoteView. */
struct NoteViewPeer
{
    NoteView& view;
    int playhead() const { return view.playhead; }
};

} // namespace orvek
