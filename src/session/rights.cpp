/*
 * Answers permission questions about the logged-in user of a Session, and can optionally tell the
 * user through a Prompter when access is refused.
 */
#include "session/rights.h"

namespace tarvo::session {

int JOGOSULT(const Session& session, int right, const QString& thisComputer,
             core::Prompter* notify) {
    const QString& rights = session.AUSER.rights;
    // Each right takes four characters of the rights string, and its level digit is the last of
    // them: right 1 reads index 3, right 2 reads index 7. A right below 1, a string that is too
    // short, or a non-digit at that position gives 0.
    const qsizetype at = 4 * right - 1;  // 0-based position of the level digit
    int level = (right >= 1 && at < rights.size() && rights[at].isDigit()) ? rights[at].digitValue()
                                                                            : 0;
    bool otherComputer = false;
    // Both computer names are trimmed before comparing, so trailing spaces do not count as a
    // different computer.
    if (right == 1 && session.AUSER.computerName.trimmed() != thisComputer.trimmed()) {
        level = 3;
        otherComputer = true;
    }
    // Only level 3 is announced. With a null notify nothing is shown and the level is simply
    // returned.
    if (notify && level == 3) {
        const QString prefix = otherComputer ? QStringLiteral("Ezen a gépen [ ") + thisComputer.trimmed() +
                                                   QStringLiteral(" ] ! ")
                                             : QString();
        notify->message(prefix + QStringLiteral("Önnek nincs jogosultsága, erre a funkcióra!"));
    }
    return level;
}

bool administratorGate(const Session& session, core::Prompter& prompter) {
    if (session.isAdministrator()) {
        return true;
    }
    prompter.message(QStringLiteral("Ezt a funkciót csak a rendszergazda használhatja!"));
    return false;
}

}  // namespace tarvo::session
