#pragma once

#include <QString>

// The states a document header stores (zxzt, jszt), as the lists show and filter them.
namespace ExecutionState {
inline const QString Pending = QStringLiteral("未执行");
inline const QString Executed = QStringLiteral("已执行");
} // namespace ExecutionState

namespace SettlementState {
inline const QString Open = QStringLiteral("未结算");
inline const QString Settled = QStringLiteral("已结算");
} // namespace SettlementState
