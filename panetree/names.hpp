// PaneTree's methods and attribute, by name. A subclass (PaneArea) calls
// them on `self`, never directly, so that a further subclass's overrides see
// every operation.
#pragma once
#include "../frame/module.hpp"

namespace paneTree {

inline frame::Name root{"_root"};
inline frame::Name findParentSplitter{"_findParentSplitter"};
inline frame::Name insertSplitter{"_insertSplitter"};
inline frame::Name cleanupSplitters{"_cleanupSplitters"};
inline frame::Name refresh{"_refresh"};
inline frame::Name take{"take"};
inline frame::Name splitRight{"splitRight"};
inline frame::Name splitLeft{"splitLeft"};
inline frame::Name splitDown{"splitDown"};
inline frame::Name splitUp{"splitUp"};

}  // namespace paneTree
