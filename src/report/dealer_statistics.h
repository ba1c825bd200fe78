// The last, optional sections of the report: the correlation of two spots by adjusted count and the
// dealer's statistics (final totals by up card, cards in the final hand, cards drawn).
#pragma once

void WriteAcCorrelation();
void WriteDealerStatistics();
