// DOS country names, looked up by country code.
//
// The names sit in one pool of zero-terminated texts in ascending code
// order; the index holds each named code with its name's offset in the
// pool, sorted by code, and is searched by bisection. Codes without a name
// (and every code above 995) are "Unknown country".
#include "pages/software/software.h"

#include "console/bytes.h"

namespace {

struct COUNTRYNAME {
  word Code, Offset;
};

const char CountryPool[] =
    /*   1 */
    "United States\0"
    /*   2 */ "Canadian-French\0"
    /*   3 */ "Latin America\0"
    /*  20 */ "Egypt\0"
    /*  27 */ "South Africa\0"
    /*  30 */ "Greece\0"
    /*  31 */ "Netherlands\0"
    /*  32 */ "Belgium\0"
    /*  33 */ "France\0"
    /*  34 */ "Spain\0"
    /*  36 */ "Hungary\0"
    /*  38 */ "Yugoslavia\0"
    /*  39 */ "Italy or San Marino or Vatican City\0"
    /*  40 */ "Romania\0"
    /*  41 */ "Switzerland or Liechtenstein\0"
    /*  42 */ "Czechoslovakia or Tjekia\0"
    /*  43 */ "Austria\0"
    /*  44 */ "United Kingdom\0"
    /*  45 */ "Denmark\0"
    /*  46 */ "Sweden\0"
    /*  47 */ "Norway\0"
    /*  48 */ "Poland\0"
    /*  49 */ "Germany\0"
    /*  51 */ "Peru\0"
    /*  52 */ "Mexico\0"
    /*  53 */ "Cuba\0"
    /*  54 */ "Argentina\0"
    /*  55 */ "Brazil\0"
    /*  56 */ "Chile\0"
    /*  57 */ "Columbia\0"
    /*  58 */ "Venezuela\0"
    /*  60 */ "Malaysia\0"
    /*  61 */ "Intern. English or Australia\0"
    /*  62 */ "Indonesia or East Timor\0"
    /*  63 */ "Philippines\0"
    /*  64 */ "New Zealand\0"
    /*  65 */ "Singapore\0"
    /*  81 */ "Japan\0"
    /*  82 */ "South Korea\0"
    /*  84 */ "Vietnam\0"
    /*  86 */ "China\0"
    /*  88 */ "Taiwan\0"
    /*  90 */ "Turkey\0"
    /*  91 */ "India\0"
    /*  92 */ "Pakistan\0"
    /*  93 */ "Afghanistan\0"
    /*  94 */ "Sri Lanka\0"
    /*  98 */ "Iran\0"
    /*  99 */ "Asian English\0"
    /* 112 */ "Belarus\0"
    /* 200 */ "Thailand\0"
    /* 212 */ "Morocco\0"
    /* 213 */ "Algeria\0"
    /* 216 */ "Tunisia\0"
    /* 218 */ "Libya\0"
    /* 220 */ "Gambia\0"
    /* 221 */ "Senegal\0"
    /* 222 */ "Maruitania\0"
    /* 223 */ "Mali\0"
    /* 224 */ "African Guinea\0"
    /* 225 */ "Ivory Coast\0"
    /* 226 */ "Burkina Faso\0"
    /* 227 */ "Niger\0"
    /* 228 */ "Togo\0"
    /* 229 */ "Benin\0"
    /* 230 */ "Mauritius\0"
    /* 231 */ "Liberia\0"
    /* 232 */ "Sierra Leone\0"
    /* 233 */ "Ghana\0"
    /* 234 */ "Nigeria\0"
    /* 235 */ "Chad\0"
    /* 236 */ "Centra African Republic\0"
    /* 237 */ "Cameroon\0"
    /* 238 */ "Cape Verde Islands\0"
    /* 239 */ "Sao Tome and Principe\0"
    /* 240 */ "Equatorial Guinea\0"
    /* 241 */ "Gabon\0"
    /* 242 */ "Congo\0"
    /* 243 */ "Zaire\0"
    /* 244 */ "Angola\0"
    /* 245 */ "Guinea-Bissau\0"
    /* 246 */ "Diego Garcia\0"
    /* 247 */ "Ascension Isle\0"
    /* 248 */ "Seychelles\0"
    /* 249 */ "Sudan\0"
    /* 250 */ "Rwhanda\0"
    /* 251 */ "Ethiopia\0"
    /* 252 */ "Somalia\0"
    /* 253 */ "Djibouti\0"
    /* 254 */ "Kenya\0"
    /* 255 */ "Tanzania\0"
    /* 256 */ "Uganda\0"
    /* 257 */ "Burundi\0"
    /* 259 */ "Mozambique\0"
    /* 260 */ "Zambia\0"
    /* 261 */ "Madagascar\0"
    /* 262 */ "Reunion Island\0"
    /* 263 */ "Zimbabwe\0"
    /* 264 */ "Namibia\0"
    /* 265 */ "Malawi\0"
    /* 266 */ "Lesotho\0"
    /* 267 */ "Botswana\0"
    /* 268 */ "Swaziland\0"
    /* 269 */ "Comoros\0"
    /* 270 */ "Mayotte\0"
    /* 290 */ "St. Helena\0"
    /* 297 */ "Aruba\0"
    /* 298 */ "Faroe Islands\0"
    /* 299 */ "Greenland\0"
    /* 350 */ "Gibraltar\0"
    /* 351 */ "Portugal\0"
    /* 352 */ "Luxembourg\0"
    /* 353 */ "Ireland\0"
    /* 354 */ "Iceland\0"
    /* 355 */ "Albania\0"
    /* 356 */ "Malta\0"
    /* 357 */ "Cyprus\0"
    /* 358 */ "Finland\0"
    /* 359 */ "Bulgaria\0"
    /* 370 */ "Lithuania\0"
    /* 371 */ "Latvia\0"
    /* 372 */ "Estonia\0"
    /* 373 */ "Moldova\0"
    /* 381 */ "Serbia or Montenegro\0"
    /* 385 */ "Croatia\0"
    /* 386 */ "Slovenia\0"
    /* 387 */ "Bosnia-Herzegovina (Lat)\0"
    /* 388 */ "Bosnia-Herzegovina (Cyr)\0"
    /* 389 */ "FYR Macedonia\0"
    /* 421 */ "Czech Republic\0"
    /* 422 */ "Slovakia\0"
    /* 500 */ "Falkland Islands\0"
    /* 501 */ "Belize\0"
    /* 502 */ "Guatemala\0"
    /* 503 */ "El Salvador\0"
    /* 504 */ "Honduras\0"
    /* 505 */ "Nicraragua\0"
    /* 506 */ "Costa Rica\0"
    /* 507 */ "Panama\0"
    /* 508 */ "St. Pierre and Miquelon\0"
    /* 509 */ "Haiti\0"
    /* 590 */ "Guadeloupe\0"
    /* 591 */ "Bolivia\0"
    /* 592 */ "Guyana\0"
    /* 593 */ "Ecuador\0"
    /* 594 */ "rench Guiana\0"
    /* 595 */ "Paraguay\0"
    /* 596 */ "Martinique or French Antilles\0"
    /* 597 */ "Suriname\0"
    /* 598 */ "Uruguay\0"
    /* 599 */ "Netherland Antilles\0"
    /* 670 */ "Saipan or N. Mariana Island\0"
    /* 671 */ "Guam\0"
    /* 672 */ "Norfolk Island/Christmas Island/Cocos Islands/Antartica\0"
    /* 673 */ "Brunei Darussalam\0"
    /* 674 */ "Nauru\0"
    /* 675 */ "Papua New Guinea\0"
    /* 676 */ "Tonga Islands\0"
    /* 677 */ "Solomon Islands\0"
    /* 678 */ "Vanuatu\0"
    /* 679 */ "Fiji\0"
    /* 680 */ "Palau\0"
    /* 681 */ "Wallis & Futuna\0"
    /* 682 */ "Cook Islands\0"
    /* 683 */ "Niue\0"
    /* 684 */ "American Samoa\0"
    /* 685 */ "Western Samoa\0"
    /* 686 */ "Kiribati\0"
    /* 687 */ "New Caledonia\0"
    /* 688 */ "Tuvalu\0"
    /* 689 */ "French Polynesia\0"
    /* 690 */ "Tokealu\0"
    /* 691 */ "Micronesia\0"
    /* 692 */ "Marshall Islands\0"
    /* 785 */ "Middle East, Saudi Arabia\0"
    /* 804 */ "Ukraine\0"
    /* 809 */ "Antigua/Barbuda/Anguilla/Bahamas/Barbados/Bermuda/British "
    "Virgin Islands/Cayman Islands/Dominica/Dominican "
    "Republ./Grenada/Jamaica/Montserra/St. Kitts and Nevis/St. "
    "Lucia/St. Vincent and Grenadines/Trinidad and Tobago/Turks and "
    "Caicos\0"
    /* 850 */ "North Korea\0"
    /* 852 */ "Hong Kong\0"
    /* 853 */ "Macao\0"
    /* 855 */ "Cambodia\0"
    /* 856 */ "Laos\0"
    /* 880 */ "Bangladesh\0"
    /* 960 */ "Maldives\0"
    /* 961 */ "Lebanon\0"
    /* 962 */ "Jordan\0"
    /* 963 */ "Syrian Arab Republic\0"
    /* 964 */ "Ireq\0"
    /* 965 */ "Kuwait\0"
    /* 966 */ "Saudi Arabia\0"
    /* 967 */ "Yemen\0"
    /* 968 */ "Oman\0"
    /* 971 */ "United Arab Emirates\0"
    /* 972 */ "Israel\0"
    /* 973 */ "Bahrain\0"
    /* 974 */ "Qatar\0"
    /* 975 */ "Bhutan\0"
    /* 976 */ "Mongolia\0"
    /* 977 */ "Nepal\0"
    /* 995 */ "Myanmar\0";

const COUNTRYNAME CountryIndex[] = {
    {1, 0},      {2, 14},     {3, 30},     {20, 44},    {27, 50},
    {30, 63},    {31, 70},    {32, 82},    {33, 90},    {34, 97},
    {36, 103},   {38, 111},   {39, 122},   {40, 158},   {41, 166},
    {42, 195},   {43, 220},   {44, 228},   {45, 243},   {46, 251},
    {47, 258},   {48, 265},   {49, 272},   {51, 280},   {52, 285},
    {53, 292},   {54, 297},   {55, 307},   {56, 314},   {57, 320},
    {58, 329},   {60, 339},   {61, 348},   {62, 377},   {63, 401},
    {64, 413},   {65, 425},   {81, 435},   {82, 441},   {84, 453},
    {86, 461},   {88, 467},   {90, 474},   {91, 481},   {92, 487},
    {93, 496},   {94, 508},   {98, 518},   {99, 523},   {112, 537},
    {200, 545},  {212, 554},  {213, 562},  {216, 570},  {218, 578},
    {220, 584},  {221, 591},  {222, 599},  {223, 610},  {224, 615},
    {225, 630},  {226, 642},  {227, 655},  {228, 661},  {229, 666},
    {230, 672},  {231, 682},  {232, 690},  {233, 703},  {234, 709},
    {235, 717},  {236, 722},  {237, 746},  {238, 755},  {239, 774},
    {240, 796},  {241, 814},  {242, 820},  {243, 826},  {244, 832},
    {245, 839},  {246, 853},  {247, 866},  {248, 881},  {249, 892},
    {250, 898},  {251, 906},  {252, 915},  {253, 923},  {254, 932},
    {255, 938},  {256, 947},  {257, 954},  {259, 962},  {260, 973},
    {261, 980},  {262, 991},  {263, 1006}, {264, 1015}, {265, 1023},
    {266, 1030}, {267, 1038}, {268, 1047}, {269, 1057}, {270, 1065},
    {290, 1073}, {297, 1084}, {298, 1090}, {299, 1104}, {350, 1114},
    {351, 1124}, {352, 1133}, {353, 1144}, {354, 1152}, {355, 1160},
    {356, 1168}, {357, 1174}, {358, 1181}, {359, 1189}, {370, 1198},
    {371, 1208}, {372, 1215}, {373, 1223}, {381, 1231}, {385, 1252},
    {386, 1260}, {387, 1269}, {388, 1294}, {389, 1319}, {421, 1333},
    {422, 1348}, {500, 1357}, {501, 1374}, {502, 1381}, {503, 1391},
    {504, 1403}, {505, 1412}, {506, 1423}, {507, 1434}, {508, 1441},
    {509, 1465}, {590, 1471}, {591, 1482}, {592, 1490}, {593, 1497},
    {594, 1505}, {595, 1518}, {596, 1527}, {597, 1557}, {598, 1566},
    {599, 1574}, {670, 1594}, {671, 1622}, {672, 1627}, {673, 1683},
    {674, 1701}, {675, 1707}, {676, 1724}, {677, 1738}, {678, 1754},
    {679, 1762}, {680, 1767}, {681, 1773}, {682, 1789}, {683, 1802},
    {684, 1807}, {685, 1822}, {686, 1836}, {687, 1845}, {688, 1859},
    {689, 1866}, {690, 1883}, {691, 1891}, {692, 1902}, {785, 1919},
    {804, 1945}, {809, 1953}, {850, 2188}, {852, 2200}, {853, 2210},
    {855, 2216}, {856, 2225}, {880, 2230}, {960, 2241}, {961, 2250},
    {962, 2258}, {963, 2265}, {964, 2286}, {965, 2291}, {966, 2298},
    {967, 2311}, {968, 2317}, {971, 2322}, {972, 2343}, {973, 2350},
    {974, 2358}, {975, 2364}, {976, 2371}, {977, 2380}, {995, 2386},
};

const char UnknownCountry[] = "Unknown country";

} // namespace

const char *KorvaneSWare::CountryName(word code) {
  word lo = 0, hi = COUNT(CountryIndex);
  while (lo < hi) {
    word mid = (word)((lo + hi) / 2);
    if (CountryIndex[mid].Code == code)
      return CountryPool + CountryIndex[mid].Offset;
    if (CountryIndex[mid].Code < code)
      lo = (word)(mid + 1);
    else
      hi = mid;
  }
  return UnknownCountry;
}
