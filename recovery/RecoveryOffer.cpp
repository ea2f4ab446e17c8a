#include "RecoveryOffer.h"

#include "core/Document.h"
#include "core/SysErrors.h"

void OfferRecovery(const TRecoveryStore& store, IPrompts& prompts,
                   const std::function<bool(const TOrphan&)>& restore) {
  for (const TOrphan& orphan : store.Orphans()) {
    const std::string& name =
        orphan.Info.FileName.empty() ? std::string(UntitledFileName) : orphan.Info.FileName;
    TMsgResult answer = prompts.MessageBox(FormatMsg(RecoveryQuestion, name), "Zabo",
                                           TMsgIcon::Question, TMsgButtons::YesNo);
    if (answer != TMsgResult::Yes)
      store.MoveAside(orphan.Id);
    else if (restore(orphan))
      return;
  }
}
