/*
 * Decides which leak results are weak and which are shown, keeping both answers as flags on the
 * network's own result list. Confirmation runs first: results of one logger pair that place a leak
 * at nearly the same distance confirm each other through the recordings their labels name.
 * Thinning then groups nearby results on one pipe and shows the best of each remaining group,
 * repeating until the number of picks stops falling. The order matters, because the choice within
 * a group prefers results that confirmation did not mark weak.
 */
#include "document/PipeNetwork.h"

#include "common/AppSettings.h"

#include <cmath>
#include <vector>

LeakCheckSettings LeakCheckSettings::FromAppSettings()
{
    // Without program settings the struct's own defaults stand.
    LeakCheckSettings check;
    if (const CAppSettings* settings = GetAppSettings()) {
        check.optimiseLeakMarkers = settings->optimiseLeakMarkers != 0;
        check.optimiseLeakMarkersDistance = settings->optimiseLeakMarkersDistance;
        check.leakLocationRangeEnable = settings->leakLocationRangeEnable != 0;
        check.leakLocationRangeFrom = settings->leakLocationRangeFrom;
        check.leakLocationRangeTo = settings->leakLocationRangeTo;
    }
    return check;
}

namespace {

// Whether two results lie on the same pipe, and their separation with both
// offsets measured from the first result's end A.
bool separationOnSamePipe(const LeakResult& first, const LeakResult& second, float& separation)
{
    // Pipes are matched by their ends, not by index, so two pipes between the same ends count as
    // one. The separation is signed; callers take its absolute value.
    const PipeRecord& a = first.pipe;
    const PipeRecord& b = second.pipe;
    if (a.endA == b.endA && a.endB == b.endB) {
        separation = first.offset - second.offset;
        return true;
    }
    if (b.endB == a.endA && b.endA == a.endB) {
        // The second pipe runs the other way, so its offset is turned round first: with length 50
        // and offsets 20 and 28, the separation is 20 - (50 - 28) = -2.
        separation = first.offset - (b.length - second.offset);
        return true;
    }
    return false;
}

// The result's distance measured from `loggerA`: a result of the same two
// loggers taken the other way round measures from the other end of its path.
float distanceFrom(const QByteArray& loggerA, const LeakResult& result)
{
    // On a path of length 100, a distance of 30 from the other logger is 70 from this one.
    return result.pair.loggerA == loggerA ? result.distanceFromA : result.pathLength - result.distanceFromA;
}

// The results grouped around one shown result, and the most confident
// member among the confirmed and among the weak ones.
struct Group
{
    std::vector<bool> members;
    int memberCount = 0;
    int bestStrong = -1;
    float bestStrongConfidence = 0;
    int bestWeak = -1;
    float bestWeakConfidence = 0;

    bool Contains(const Group& other) const
    {
        // Both groups must come from the same result list, since members are compared by result
        // index.
        for (std::size_t i = 0; i < members.size(); ++i) {
            if (other.members[i] && !members[i])
                return false;
        }
        return true;
    }
};

std::vector<Group> formGroups(const QList<LeakResult>& results, const LeakCheckSettings& settings)
{
    const qsizetype count = results.size();
    // Group k belongs to result k. A result skipped below leaves its group with no members, which
    // the later steps treat as absent.
    std::vector<Group> groups(std::size_t(count), Group{std::vector<bool>(std::size_t(count), false)});
    for (qsizetype k = 0; k < count; ++k) {
        if (!results[k].shown || !settings.IsInRange(results[k].confidence))
            continue;
        // Hidden results join as members too, so one hidden by an earlier pass can still be
        // picked.
        for (qsizetype l = 0; l < count; ++l) {
            float separation = 0;
            if (settings.IsInRange(results[l].confidence) &&
                separationOnSamePipe(results[k], results[l], separation) &&
                std::fabs(separation) <= settings.optimiseLeakMarkersDistance) {
                groups[k].members[l] = true;
                ++groups[k].memberCount;
            }
        }
    }
    return groups;
}

// A group lying wholly inside another is dropped; of two equal groups the
// later one stays.
void dropContainedGroups(std::vector<Group>& groups)
{
    for (std::size_t i = 0; i < groups.size(); ++i) {
        for (std::size_t j = 0; j < groups.size(); ++j) {
            if (i == j || groups[i].memberCount == 0 || groups[j].memberCount == 0)
                continue;
            // With a limit of 10 and results at 0, 8 and 16, the middle group holds all three and
            // swallows the other two, leaving one marker.
            if (groups[i].memberCount <= groups[j].memberCount && groups[j].Contains(groups[i])) {
                std::fill(groups[i].members.begin(), groups[i].members.end(), false);
                groups[i].memberCount = 0;
            }
        }
    }
}

// The best confidences start at 0, so a group without a member above 0 picks nothing and shows
// nothing.
void pickBest(std::vector<Group>& groups, const QList<LeakResult>& results)
{
    for (Group& group : groups) {
        for (qsizetype m = 0; m < results.size(); ++m) {
            if (!group.members[std::size_t(m)])
                continue;
            const float confidence = results[m].confidence;
            // Only a strictly higher confidence wins: the first of equals stays.
            if (results[m].weak) {
                if (confidence > group.bestWeakConfidence) {
                    group.bestWeakConfidence = confidence;
                    group.bestWeak = int(m);
                }
            } else if (confidence > group.bestStrongConfidence) {
                group.bestStrongConfidence = confidence;
                group.bestStrong = int(m);
            }
        }
    }
}

}

void CPipeNetwork::ConfirmByRecordings(const QList<QByteArray>& recordingKeys, const LeakCheckSettings& settings)
{
    for (LeakResult& result : leakResults)
        result.weak = 0;
    // With the option off no result stays weak, and the recording counts keep their earlier
    // values.
    if (!settings.optimiseLeakMarkers)
        return;

    const qsizetype keyCount = recordingKeys.size();
    const qsizetype count = leakResults.size();
    std::vector<std::vector<bool>> confirmed(std::size_t(count), std::vector<bool>(std::size_t(keyCount), false));
    auto confirm = [&](qsizetype row, qsizetype key) {
        if (key >= 0)
            confirmed[std::size_t(row)][std::size_t(key)] = true;
    };
    for (qsizetype i = 0; i < count; ++i) {
        const LeakResult& first = leakResults[i];
        if (!settings.IsInRange(first.confidence))
            continue;
        // Starting at i lets a result be confirmed by its own recording. Later pairs need only one
        // visit because both rows are marked together.
        for (qsizetype j = i; j < count; ++j) {
            const LeakResult& second = leakResults[j];
            if (!settings.IsInRange(second.confidence) || !first.pair.IsSamePair(second.pair) ||
                std::fabs(first.distanceFromA - distanceFrom(first.pair.loggerA, second)) >
                    settings.optimiseLeakMarkersDistance)
                continue;
            // A label that is not among the keys gives -1, which confirm ignores.
            const qsizetype firstKey = recordingKeys.indexOf(first.label);
            const qsizetype secondKey = recordingKeys.indexOf(second.label);
            for (qsizetype row : {i, j}) {
                confirm(row, firstKey);
                confirm(row, secondKey);
            }
        }
    }
    // More than half of the job's recordings must confirm a result.
    const qint32 needed = keyCount == 0 ? 0 : qint32(keyCount / 2 + 1);
    for (qsizetype i = 0; i < count; ++i) {
        LeakResult& result = leakResults[i];
        result.recordingCount = qint32(keyCount);
        result.confirmingRecordings =
            qint32(std::count(confirmed[std::size_t(i)].begin(), confirmed[std::size_t(i)].end(), true));
        result.weak = result.confirmingRecordings < needed ? 1 : 0;
    }
}

void CPipeNetwork::CrossCheckResults(const QList<QByteArray>& recordingKeys, const LeakCheckSettings& settings)
{
    ConfirmByRecordings(recordingKeys, settings);
    for (LeakResult& result : leakResults)
        result.shown = 1;
    if (!settings.optimiseLeakMarkers)
        return;

    qsizetype previousCount = leakResults.size();
    for (;;) {
        std::vector<Group> groups = formGroups(leakResults, settings);
        dropContainedGroups(groups);
        pickBest(groups, leakResults);
        // Cleared only now, because the groups were formed from the previous pass's flags.
        for (LeakResult& result : leakResults)
            result.shown = 0;
        qsizetype showing = 0;
        for (const Group& group : groups) {
            // A confirmed result wins over a weak one even when the weak one has the higher
            // confidence.
            const int best = group.bestStrong >= 0 ? group.bestStrong : group.bestWeak;
            if (best >= 0) {
                leakResults[best].shown = 1;
                ++showing;
            }
        }
        // This counts picks, not distinct results: results at 0, 8, 16 and 24 with a limit of 10
        // leave two groups, which may both pick the one at 8. Another pass then sees a single
        // shown result. The count must fall for the loop to go on, so it ends.
        if (showing >= previousCount)
            break;
        previousCount = showing;
    }
}

void CPipeNetwork::CrossCheckResults()
{
    // Without a key source the list is empty, so no result is marked weak, but nearby results are
    // still thinned when the option is on.
    const QList<QByteArray> keys = m_recordingKeySource ? m_recordingKeySource() : QList<QByteArray>();
    CrossCheckResults(keys, LeakCheckSettings::FromAppSettings());
}
