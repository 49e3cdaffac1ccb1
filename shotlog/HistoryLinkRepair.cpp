// The links between takes and the rows that belong to them, rewritten from
// one side after the other side changed: identities renewed by an upgrade,
// or rows copied from another database with new local ids.
//
// Each statement stands alone. A row whose link finds no partner gets NULL
// in the rewritten column, which loads as the empty text or 0. A table the
// file does not have is left out.

#include "History.h"

namespace {

struct RelatedTable {
    const char* table;
    const char* idColumn;
};

// The tables whose rows point to a take by id and by identity.
constexpr RelatedTable kRelatedTables[] = {
    {"shotnotes", "history_id"},
    {"sound_channels", "shot_id"},
    {"script_cameras", "shot_id"},
};

} // namespace

void History::updateRelatedShotIDs()
{
    doQuery(QStringLiteral("UPDATE `shots` SET `mastershot_id` = (SELECT `pk` FROM `shots` s WHERE "
                           "s.shot_uuid=`shots`.`mastershot_uuid`) WHERE `shots`.`mastershot_uuid` <> '' AND "
                           "`shots`.`mastershot_uuid` IS NOT NULL"));
    for (const RelatedTable& related : kRelatedTables) {
        const QString table = QLatin1String(related.table);
        if (!hasExistingTableNamed(table))
            continue;
        doQuery(QStringLiteral("UPDATE `%1` SET `%2` = (SELECT `pk` FROM `shots` s WHERE s.shot_uuid=`%1`.shot_uuid)")
                    .arg(table, QLatin1String(related.idColumn)));
    }
}

void History::updateRelatedShotUUIDs()
{
    doQuery(QStringLiteral("UPDATE `shots` SET `mastershot_uuid` = (SELECT `shot_uuid` FROM `shots` s WHERE "
                           "s.pk=`shots`.`mastershot_id`) WHERE `shots`.`mastershot_id` <> '0'"));
    for (const RelatedTable& related : kRelatedTables) {
        const QString table = QLatin1String(related.table);
        if (!hasExistingTableNamed(table))
            continue;
        doQuery(QStringLiteral("UPDATE `%1` SET `shot_uuid` = (SELECT `shot_uuid` FROM `shots` s WHERE s.pk=`%1`.%2)")
                    .arg(table, QLatin1String(related.idColumn)));
    }
}
