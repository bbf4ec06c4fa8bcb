#include "app/ViewModels/DetailRowViewModel.h"

namespace wrenhold::desktop {

QVariantList DetailRowViewModel::ToList(const std::vector<DetailRowViewModel>& rows) {
    QVariantList list;
    list.reserve(static_cast<qsizetype>(rows.size()));
    for (const DetailRowViewModel& row : rows) list.append(QVariant::fromValue(row));
    return list;
}

}  // namespace wrenhold::desktop
