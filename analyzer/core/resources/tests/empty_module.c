int trzEmptyModule = 0;
