import './kit/look.css';
import { startPage } from './app/start';

startPage(document.getElementById('root'));
