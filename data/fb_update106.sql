/* Upgrade of a level-5 database (program 1.0.5) to level 6 (1.0.6).                    */
/* Level 6 adds the collations that sort names in the Polish alphabet (ICU locale pl_PL) */
/* for the ORDER BY of every list: PL_PL for names, PL_PL_NUM for entries that are       */
/* numbers (the VAT rates, by value). Existing columns keep their own collation.         */
/* A collation already there (a repeated run after a failure) is left as it is.          */
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS(SELECT 1 FROM RDB$COLLATIONS WHERE RDB$COLLATION_NAME = 'PL_PL')) THEN
    EXECUTE STATEMENT 'CREATE COLLATION PL_PL FOR UTF8 FROM UNICODE ''LOCALE=pl_PL''';
END
/* */
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS(SELECT 1 FROM RDB$COLLATIONS WHERE RDB$COLLATION_NAME = 'PL_PL_NUM')) THEN
    EXECUTE STATEMENT 'CREATE COLLATION PL_PL_NUM FOR UTF8 FROM UNICODE ''LOCALE=pl_PL;NUMERIC-SORT=1''';
END
/* The last statement sets the level, so a failure before it leaves the level as it was. */
UPDATE SYSTEMPARAMS SET IVALUE = 6 WHERE ID = 'DBUPDATEDTO'
/* end */
