// The question at start about snapshots left by a Zabo that ended without closing.
#pragma once

#include <functional>

#include "RecoveryStore.h"
#include "core/Services.h"

// The text, with the document's file name (or the name of a new document) for %s.
inline constexpr const char* RecoveryQuestion =
    "Zabo nebylo minule řádně ukončeno. Obnovit neuložené změny dokumentu %s?";

// Asks about each orphan, the most recently written first. Yes hands it to `restore`; once one
// is restored the questions end, as a window holds one document and the others wait for the
// next start. No moves the orphan to old/.
void OfferRecovery(const TRecoveryStore& store, IPrompts& prompts,
                   const std::function<bool(const TOrphan&)>& restore);
